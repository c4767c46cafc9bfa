/*
 * Seven measured spectra become a red, green and blue estimate for any later reading. Each setter
 * stores its spectrum and runs Update, which does nothing until all seven flags are set and then
 * derives the inverse response matrix and one gamma per channel; Estimate applies both. The
 * setters may therefore come in any order. The free functions at the end hold the other half of
 * the mapping: the picture ties red to the column and blue to the row, and the marker turns such
 * values back into a point.
 */
#include "wizard/core/vx_positioning_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "colorlib/numeric/numeric_kernel.h"
#include "imaging/formats/pixmap.h"

namespace {

constexpr int kGreenOutside = 100;

// The overlay scaled into the picture with its aspect kept, centred.
QsaRect FitCentred(int32_t width, int32_t height, const QsaPixmap& overlay) {
  // The smaller ratio lets both sides fit. A 400 x 200 overlay in an 800 x 600 picture has the
  // ratios 2 and 3, so it is scaled by 2 to 800 x 400 and starts at top 100.
  const double scale =
      std::min(static_cast<double>(width) / overlay.width, static_cast<double>(height) / overlay.height);
  // A very flat overlay would truncate to nothing: 1000 x 1 scaled by 0.1 has height 0, which is
  // raised to 1.
  const int32_t w = std::max(1, static_cast<int32_t>(overlay.width * scale));
  const int32_t h = std::max(1, static_cast<int32_t>(overlay.height * scale));
  QsaRect rect{};
  rect.left = static_cast<int16_t>((width - w) / 2);
  rect.top = static_cast<int16_t>((height - h) / 2);
  rect.right = static_cast<int16_t>(rect.left + w);
  rect.bottom = static_cast<int16_t>(rect.top + h);
  return rect;
}

// Packed 8-bit pixels, rows one after the other.
void FillPicture(QsaPixmap* picture, QsaPixmap* scaled, const QsaRect& place) {
  const int32_t width = picture->width, height = picture->height;
  auto* out = static_cast<uint8_t*>(QsaLockPixmap(picture));
  const uint8_t* overlay = scaled ? static_cast<const uint8_t*>(QsaLockPixmap(scaled)) : nullptr;
  const int32_t overlayStep = scaled ? QsaGetPixmapPixelSize(scaled) : 0;
  const int32_t overlayWidth = place.right - place.left;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x, out += 3) {
      const bool inside = overlay && x >= place.left && x < place.right && y >= place.top && y < place.bottom;
      // The overlay's rows are taken as packed, with no padding, and just the first byte of each
      // pixel is used.
      const size_t at = inside ? (size_t(y - place.top) * overlayWidth + size_t(x - place.left)) * overlayStep : 0;
      // The last column reaches exactly 255; a picture one pixel wide would divide by zero, hence
      // the test.
      out[0] = static_cast<uint8_t>(width > 1 ? x * 255 / (width - 1) : 0);
      out[1] = static_cast<uint8_t>(inside ? 255 - overlay[at] : kGreenOutside);
      out[2] = static_cast<uint8_t>(height > 1 ? y * 255 / (height - 1) : 0);
    }
  }
  if (scaled) QsaUnlockPixmap(scaled);
  QsaUnlockPixmap(picture);
}

}  // namespace

void TVxPositioningModel::Store(int which, const double* spectrum) {
  std::memcpy(spectra[which], spectrum, sizeof spectra[which]);
  stored[which] = 1;
  Update();
}

// Equal peaks keep the lower band, and a spectrum without a positive value gives band 0.
int32_t TVxPositioningModel::PeakIndex(int which) const {
  int32_t peak = 0;
  double largest = 0.0;
  for (int32_t band = 0; band < kPositioningBands; ++band) {
    if (spectra[which][band] > largest) {
      largest = spectra[which][band];
      peak = band;
    }
  }
  return peak;
}

// The order matters: PeakIndex reads the stored copy, and Store runs Update, which already needs
// the new redIndex. The second copy inside Store changes nothing. Green and blue work the same
// way.
void TVxPositioningModel::SetRed(const double* spectrum) {
  std::memcpy(spectra[kPositionRed], spectrum, sizeof spectra[kPositionRed]);
  redIndex = PeakIndex(kPositionRed);
  Store(kPositionRed, spectrum);
}

void TVxPositioningModel::SetGreen(const double* spectrum) {
  std::memcpy(spectra[kPositionGreen], spectrum, sizeof spectra[kPositionGreen]);
  greenIndex = PeakIndex(kPositionGreen);
  Store(kPositionGreen, spectrum);
}

void TVxPositioningModel::SetBlue(const double* spectrum) {
  std::memcpy(spectra[kPositionBlue], spectrum, sizeof spectra[kPositionBlue]);
  blueIndex = PeakIndex(kPositionBlue);
  Store(kPositionBlue, spectrum);
}

bool TVxPositioningModel::IsComplete() const {
  return std::all_of(stored, stored + kPositionSpectra, [](int32_t flag) { return flag != 0; });
}

int32_t TVxPositioningModel::Update() {
  if (!IsComplete()) return 0;
  const int32_t peaks[3] = {redIndex, greenIndex, blueIndex};
  const double* black = spectra[kPositionBlack];
  double response[9];
  for (int c = 0; c < 3; ++c) {
    const int32_t i = peaks[c];
    // Row c holds what each full primary adds above black at the peak band of channel c, so the
    // inverse turns three such readings into linear amounts.
    for (int p = 0; p < 3; ++p) response[3 * c + p] = spectra[kPositionRed + p][i] - black[i];
    const double half = spectra[kPositionHalfRed + c][i] - black[i];
    const double full = spectra[kPositionRed + c][i] - black[i];
    // Chosen so that the half level comes back as one half: with half / full = 0.25 the gamma is
    // 0.5, and 0.25 to the power 0.5 is 0.5.
    gamma[c] = std::log(0.5) / std::log(half / full);
  }
  // A singular response keeps the last inverse.
  QsaMatrix3Invert(response, &inverse[0][0]);
  return 1;
}

bool TVxPositioningModel::Estimate(const double* spectrum, double* rgb) const {
  if (!IsComplete()) return false;
  const int32_t peaks[3] = {redIndex, greenIndex, blueIndex};
  double v[3];
  for (int c = 0; c < 3; ++c) v[c] = spectrum[peaks[c]] - spectra[kPositionBlack][peaks[c]];
  for (int c = 0; c < 3; ++c) {
    // Noise can make an amount slightly negative, and pow of a negative base with a fractional
    // exponent is not a number.
    const double linear = std::max(0.0, inverse[c][0] * v[0] + inverse[c][1] * v[1] + inverse[c][2] * v[2]);
    rgb[c] = std::min(255.0, 255.0 * std::pow(linear, gamma[c]));
  }
  return true;
}

QsaPoint VxPositionMarker(const QsaRect& item, double red, double blue) {
  QsaPoint point{};
  point.h = static_cast<int16_t>(item.left + static_cast<int32_t>((item.right - item.left) * red / 255));
  point.v = static_cast<int16_t>(item.top + static_cast<int32_t>((item.bottom - item.top) * blue / 255));
  return point;
}

QsaStatus VxBuildPositioningPicture(int32_t width, int32_t height, QsaPixmap* overlay, QsaPixmap** out) {
  if (!out || width < 1 || height < 1) return kQsaBadArgument;
  *out = nullptr;
  QsaPixmap* picture = nullptr;
  // Height comes before width here, while QsaScalePixmap below takes the width first.
  QsaStatus status = QsaAllocPixmap(&picture, height, width, 0, kQsaSigRGB, 8);
  if (status != kQsaOk) return status;
  QsaPixmap* scaled = nullptr;
  QsaRect place{};
  if (overlay && overlay->width > 0 && overlay->height > 0) {
    place = FitCentred(width, height, *overlay);
    // When scaling yields null, the picture is filled without the overlay and the status stays
    // kQsaOk.
    scaled = QsaScalePixmap(overlay, nullptr, place.right - place.left, place.bottom - place.top);
  }
  if (scaled) QsaReducePixmapTo8Bit(scaled);
  FillPicture(picture, scaled, place);
  QsaDisposePixmap(scaled);
  *out = picture;
  return kQsaOk;
}
