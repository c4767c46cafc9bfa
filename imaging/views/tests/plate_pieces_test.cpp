// Plate border pieces: shadows tinted with the colour behind the plate,
// highlights tinted with the plate colour, transparency and alignment.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/views/plate_pieces.h"

namespace {


// A one-column image whose rows hold the given pixels.
QsaPixmapPtr Column(icColorSpaceSignature space, const std::vector<std::vector<uint8_t>>& rows, int32_t bits = 8) {
  QsaPixmap* p = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&p, int32_t(rows.size()), 1, 0, space, bits), kQsaOk);
  for (size_t r = 0; r < rows.size(); ++r) QsaSetPixel(p, int32_t(r), 0, rows[r].data());
  return QsaPixmapPtr(p);
}

std::vector<uint8_t> Pixel(QsaPixmap* p, int32_t row) {
  std::vector<uint8_t> rgb(3);
  QsaGetPixel(p, row, 0, rgb.data());
  return rgb;
}

}  // namespace

TEST(PlatePieces, HighlightsAreTintedAndTransparentPixelsShowTheShadow) {
  QsaPixmapPtr shadow = Column(kQsaSigGray, {{102}, {102}, {102}, {255}});
  QsaPixmapPtr plate = Column(kQsaSigRGB, {{204, 204, 204}, {0, 250, 0}, {255, 255, 255}, {10, 250, 10}});
  struct Case {
    QsaRGB plateColor;
    std::vector<std::vector<uint8_t>> rows;
  } cases[] = {
      // 204 reproduces the plate colour; (0, 250, 0) and green 250 are transparent; 255 brightens.
      {{100, 150, 200}, {{100, 150, 200}, {80, 40, 20}, {125, 187, 250}, {200, 100, 50}}},
      // A zero channel of the plate colour makes the highlight transparent.
      {{0, 150, 200}, {{80, 40, 20}, {80, 40, 20}, {80, 40, 20}, {200, 100, 50}}},
      // Tinted to green 250 counts as transparent as well.
      {{100, 250, 100}, {{80, 40, 20}, {80, 40, 20}, {125, 255, 125}, {200, 100, 50}}},
  };
  for (const Case& c : cases) {
    QsaPixmap* out = nullptr;
    ASSERT_EQ(QsaComposePlatePiece(shadow.get(), plate.get(), &out, QsaRGB{200, 100, 50}, c.plateColor, false,
                                   false),
              kQsaOk);
    QsaPixmapPtr piece(out);
    for (int32_t r = 0; r < 4; ++r) EXPECT_EQ(Pixel(piece.get(), r), c.rows[size_t(r)]) << r;
  }
}

TEST(PlatePieces, LargerHighlightsAlignToTheBottomOrRight) {
  QsaPixmapPtr shadow = Column(kQsaSigGray, {{0}, {0}});
  QsaPixmapPtr plate = Column(kQsaSigRGB, {{204, 204, 204}, {0, 250, 0}, {102, 102, 102}});
  QsaPixmap* out = nullptr;
  ASSERT_EQ(QsaComposePlatePiece(shadow.get(), plate.get(), &out, QsaRGB{9, 9, 9}, QsaRGB{200, 200, 200}, false, true),
            kQsaOk);
  QsaPixmapPtr bottom(out);
  EXPECT_EQ(Pixel(bottom.get(), 0), (std::vector<uint8_t>{0, 0, 0}));        // plate row 1: transparent
  EXPECT_EQ(Pixel(bottom.get(), 1), (std::vector<uint8_t>{100, 100, 100}));  // plate row 2
  ASSERT_EQ(QsaComposePlatePiece(shadow.get(), plate.get(), &out, QsaRGB{9, 9, 9}, QsaRGB{200, 200, 200}, false,
                                 false),
            kQsaOk);
  QsaPixmapPtr top(out);
  EXPECT_EQ(Pixel(top.get(), 0), (std::vector<uint8_t>{200, 200, 200}));
  // Without a highlight image only the shadow.
  ASSERT_EQ(QsaComposePlatePiece(shadow.get(), nullptr, &out, QsaRGB{9, 9, 9}, QsaRGB{}, false, false), kQsaOk);
  QsaPixmapPtr plain(out);
  EXPECT_EQ(Pixel(plain.get(), 1), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(PlatePieces, OnlyEightBitImages) {
  QsaPixmapPtr wide = Column(kQsaSigGray, {{0, 0}}, 16);
  QsaPixmapPtr shadow = Column(kQsaSigGray, {{0}});
  QsaPixmap* out = nullptr;
  EXPECT_EQ(QsaComposePlatePiece(wide.get(), nullptr, &out, QsaRGB{}, QsaRGB{}, false, false), kQsaBadArgument);
  EXPECT_EQ(QsaComposePlatePiece(shadow.get(), wide.get(), &out, QsaRGB{}, QsaRGB{}, false, false), kQsaBadArgument);
  EXPECT_EQ(out, nullptr);
}
