/*
 * Builds one border piece pixel by pixel: the tinted highlight where it is opaque, the tinted
 * shadow everywhere else. The piece takes its size from the shadow, and the highlight may be
 * larger or smaller. The caller owns the finished piece and must dispose of it.
 */
#include "imaging/views/plate_pieces.h"

#include <algorithm>

namespace {

// The plate's pixel for the piece's (row, column), tinted; false when the
// plate is transparent there or does not reach it.
bool PlatePixel(QsaPixmap* plate, const QsaPixmap* piece, int32_t row, int32_t column, QsaRGB color,
                bool alignRight, bool alignBottom, uint8_t* out) {
  if (!plate) return false;
  // With a plate 20 wide and a piece 8 wide, right alignment reads column 0 from 20 - 8 + 0 = 12.
  int32_t x = alignRight ? plate->width - piece->width + column : column;
  int32_t y = alignBottom ? plate->height - piece->height + row : row;
  if (x < 0 || y < 0 || x >= plate->width || y >= plate->height) return false;
  uint8_t pixel[16] = {};
  QsaGetPixel(plate, y, x, pixel);
  if (QsaIsPlateTransparent(pixel)) return false;
  const uint8_t tint[3] = {color.red, color.green, color.blue};
  // A sample of 204 gives the plate colour itself and brighter ones go beyond it, hence the limit:
  // 212 * 255 / 204 = 265 becomes 255.
  for (int c = 0; c < 3; ++c) out[c] = uint8_t(std::min(255, tint[c] * pixel[c] / 204));
  // Tinting can itself produce a transparent value, such as 0 from a colour component of 0; the
  // shadow is used then.
  return !QsaIsPlateTransparent(out);
}

}  // namespace

bool QsaIsPlateTransparent(const uint8_t* rgb) { return rgb[0] == 0 || rgb[1] == 250 || rgb[2] == 0; }

QsaStatus QsaComposePlatePiece(QsaPixmap* shadow, QsaPixmap* plate, QsaPixmap** out, QsaRGB shadowColor,
                               QsaRGB plateColor, bool alignRight, bool alignBottom) {
  if (!shadow || !out || shadow->bitsPerChannel != 8 || (plate && plate->bitsPerChannel != 8))
    return kQsaBadArgument;
  QsaPixmap* piece = nullptr;
  if (QsaAllocPixmap(&piece, shadow->height, shadow->width, 0, kQsaSigRGB, 8) != kQsaOk) return kQsaOutOfMemory;
  for (int32_t r = 0; r < piece->height; ++r) {
    for (int32_t c = 0; c < piece->width; ++c) {
      uint8_t pixel[3];
      if (!PlatePixel(plate, piece, r, c, plateColor, alignRight, alignBottom, pixel)) {
        uint8_t sample[16] = {};
        QsaGetPixel(shadow, r, c, sample);
        pixel[0] = uint8_t(sample[0] * shadowColor.red / 255);
        pixel[1] = uint8_t(sample[0] * shadowColor.green / 255);
        pixel[2] = uint8_t(sample[0] * shadowColor.blue / 255);
      }
      QsaSetPixel(piece, r, c, pixel);
    }
  }
  *out = piece;
  return kQsaOk;
}
