// The pixmap record: pixels, resampling, orientation and conversions.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/formats/pixmap.h"
#include "imaging/formats/pixmap_color.h"
#include "imaging/formats/tests/image_test_files.h"

namespace {

using imaging_test::PixmapBytes;

// A grey pixmap whose pixel (r, c) holds r * 16 + c.
QsaPixmap* Numbered(int height, int width, icColorSpaceSignature space = kQsaSigGray) {
  // The caller owns the returned pixmap and disposes of it. EXPECT is used here because gtest's
  // ASSERT macros need a function that returns void.
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&pixmap, height, width, 0, space, 8), kQsaOk);
  auto* data = static_cast<uint8_t*>(QsaLockPixmap(pixmap));
  int size = QsaGetPixmapPixelSize(pixmap);
  // Each channel of a pixel gets the same value, and rows follow one another without padding.
  // Values stay distinct only up to 16 rows and 16 columns, since the byte wraps after 255.
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      for (int k = 0; k < size; ++k) data[(r * width + c) * size + k] = uint8_t(r * 16 + c);
  QsaUnlockPixmap(pixmap);
  return pixmap;
}

TEST(Pixmap, RecordAndPixelsClampedTo16BitCoordinates) {
  QsaPixmap* fresh = QsaNewPixmap();
  EXPECT_EQ(fresh->bitsPerChannel, 8);
  EXPECT_EQ(fresh->resolutionNumerator, 72);
  EXPECT_EQ(fresh->resolutionDenominator, 1);
  QsaDisposePixmap(fresh);
  EXPECT_EQ(QsaAllocPixmap(nullptr, 1, 1, 0, kQsaSigRGB, 8), kQsaBadArgument);
  QsaPixmap* pixmap = Numbered(10, 10);
  uint8_t v = 0;
  // Row -5 is clamped to 0 and column 12 to 9, so the value is 0 * 16 + 9.
  ASSERT_EQ(QsaGetPixel(pixmap, -5, 12, &v), kQsaOk);
  EXPECT_EQ(v, 9);  // row 0, column 9
  // The coordinate is cut to 16 bits before any clamping: 0x10003 becomes 3 and gives 50. Clamping
  // first would pick row 9 and give 146.
  EXPECT_EQ(QsaGetPixel(pixmap, 0x10003, 2, &v), kQsaOk);  // taken as row 3
  EXPECT_EQ(v, 3 * 16 + 2);
  EXPECT_EQ(QsaGetPixel(pixmap, 1, 1, nullptr), kQsaBadArgument);
  uint8_t w = 200;
  QsaLockPixmap(pixmap);
  ASSERT_EQ(QsaSetPixel(pixmap, 4, 4, &w), kQsaOk);  // works on the held lock
  QsaUnlockPixmap(pixmap);
  EXPECT_EQ(QsaGetPixel(pixmap, 4, 4, &v), kQsaOk);
  EXPECT_EQ(v, 200);
  QsaPixmap* copy = QsaDuplicatePixmap(pixmap);
  EXPECT_EQ(PixmapBytes(copy), PixmapBytes(pixmap));
  QsaDisposePixmap(copy);
  QsaPixmap* small = Numbered(2, 2);
  // The 10 x 10 grey source needs 100 bytes and the 2 x 2 target has 4. The other way round fits,
  // and the target then takes over the source's dimensions as well as its pixels.
  EXPECT_EQ(QsaCopyPixmapData(pixmap, small), kQsaBadArgument);  // its block is too small
  EXPECT_EQ(QsaCopyPixmapData(small, pixmap), kQsaOk);
  EXPECT_EQ(pixmap->width, 2);
  QsaDisposePixmap(small);
  QsaDisposePixmap(pixmap);
}

TEST(Pixmap, ScaleAndReduce) {
  QsaPixmap* source = Numbered(2, 3);
  // A null destination makes a new pixmap, which the caller disposes of. Samples are picked, not
  // averaged: column 1 of 2 maps to 1 * 3 / 2, truncated to 1, so source column 2 is dropped.
  QsaPixmap* scaled = QsaScalePixmap(source, nullptr, 2, 2);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(PixmapBytes(scaled), (std::vector<uint8_t>{0, 1, 16, 17}));  // columns 0 and 1
  QsaPixmap* rgb = Numbered(2, 2, kQsaSigRGB);
  EXPECT_EQ(QsaScalePixmap(source, rgb, 1, 1), nullptr);  // another colour space
  QsaDisposePixmap(rgb);
  QsaDisposePixmap(scaled);
  // A pixmap that already has 8 bits is accepted and left as it is.
  std::vector<uint8_t> before = PixmapBytes(source);
  EXPECT_EQ(QsaReducePixmapTo8Bit(source), kQsaOk);
  EXPECT_EQ(PixmapBytes(source), before);
  QsaDisposePixmap(source);
  QsaPixmap* deep = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&deep, 1, 2, 0, kQsaSigGray, 16), kQsaOk);
  auto* data = static_cast<uint8_t*>(QsaLockPixmap(deep));
  // The samples are stored low byte first, so these are 0x1234 and 0x5678. Reduction works in
  // place and leaves their high bytes, 0x12 and 0x56.
  data[0] = 0x34, data[1] = 0x12, data[2] = 0x78, data[3] = 0x56;
  QsaUnlockPixmap(deep);
  QsaReducePixmapTo8Bit(deep);
  EXPECT_EQ(deep->bitsPerChannel, 8);
  EXPECT_EQ(PixmapBytes(deep), (std::vector<uint8_t>{0x12, 0x56}));
  QsaDisposePixmap(deep);
}

TEST(Pixmap, OrientationSteps) {
  // The source rows are 0 1 2 and 16 17 18. Flag 8 swaps them top to bottom, 4 transposes them and
  // 1 turns them a quarter counter-clockwise; the last two also exchange height and width.
  struct Case {
    uint32_t flags;
    int height, width;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {8, 2, 3, {16, 17, 18, 0, 1, 2}},
      {2 | 8, 2, 3, {2, 1, 0, 18, 17, 16}},  // a left-right mirror
      {16, 2, 3, {2, 1, 0, 18, 17, 16}},
      {4, 3, 2, {0, 16, 1, 17, 2, 18}},
      {1, 3, 2, {2, 18, 1, 17, 0, 16}},
      {0, 2, 3, {0, 1, 2, 16, 17, 18}},
  };
  for (const Case& c : cases) {
    // Orientation changes the pixmap in place, so each case starts from a new one. Unequal sides
    // make an exchange of height and width visible.
    QsaPixmap* pixmap = Numbered(2, 3);
    EXPECT_EQ(QsaOrientPixmap(pixmap, c.flags), kQsaOk);
    EXPECT_EQ(pixmap->height, c.height) << c.flags;
    EXPECT_EQ(pixmap->width, c.width) << c.flags;
    EXPECT_EQ(PixmapBytes(pixmap), c.bytes) << c.flags;
    QsaDisposePixmap(pixmap);
  }
}

// A transform that writes its coordinates into the pixels, so a test can tell which origin they
// count from. Begin dereferences the rectangle without a check and so needs a non-null one.
class Counter : public TPixelTransform {
 public:
  void Begin(QsaPixmap*, const QsaRect* rect) override { seen = *rect; }
  // Only the first channel is written; the others keep their values.
  void TransformPixel(int32_t x, int32_t y, uint8_t* pixel) override { *pixel = uint8_t(100 + x + 10 * y); }
  void End() override { ended = true; }
  QsaRect seen{};
  bool ended = false;
};

TEST(Pixmap, FillAndVisitRectangles) {
  QsaPixmap* pixmap = Numbered(3, 4, kQsaSigRGB);
  QsaRect r{1, 1, 3, 3};
  const uint8_t colour[3] = {7, 8, 9};
  ASSERT_EQ(QsaFillPixmapRect(pixmap, &r, colour), kQsaOk);
  uint8_t pixel[3];
  QsaGetPixel(pixmap, 2, 2, pixel);
  EXPECT_EQ(pixel[2], 9);
  // Row 0 lies outside the rectangle, so the pixel still holds 0 * 16 + 1.
  QsaGetPixel(pixmap, 0, 1, pixel);
  EXPECT_EQ(pixel[0], 1);
  Counter counter;
  ASSERT_EQ(QsaApplyPixelTransform(pixmap, &r, &counter), kQsaOk);
  EXPECT_TRUE(counter.ended);
  QsaGetPixel(pixmap, 2, 2, pixel);
  // The value is 100 + 1 + 10 * 1; coordinates counted from the pixmap's corner would give 122.
  EXPECT_EQ(pixel[0], 111);  // x 1, y 1 relative to the rectangle
  QsaDisposePixmap(pixmap);
  QsaPixmap* deep = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&deep, 1, 1, 0, kQsaSigRGB, 16), kQsaOk);
  EXPECT_EQ(QsaFillPixmapRect(deep, nullptr, colour), kQsaBadArgument);
  EXPECT_EQ(QsaApplyPixelTransform(deep, nullptr, &counter), kQsaBadArgument);
  QsaDisposePixmap(deep);
}

TEST(PixmapColor, ConversionsThroughTheColourLibrary) {
  QsaPixmap* source = nullptr;
  QsaPixmap* same = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&source, 1, 2, 1, kQsaSigRGB, 8), kQsaOk);
  ASSERT_EQ(QsaAllocPixmap(&same, 1, 2, 1, kQsaSigRGB, 8), kQsaOk);
  // One pixel is three colour bytes and one extra channel, the 40.
  const uint8_t px[4] = {10, 20, 30, 40};
  QsaSetPixel(source, 0, 0, px);
  QsaSetPixel(source, 0, 1, px);
  ASSERT_EQ(QsaConvertPixmapColors(source, same, nullptr, nullptr), kQsaOk);
  EXPECT_EQ(PixmapBytes(same), PixmapBytes(source));  // copied, extra channel included
  QsaPixmap* noExtra = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&noExtra, 1, 2, 2, kQsaSigRGB, 8), kQsaOk);
  ASSERT_EQ(QsaConvertPixmapColors(source, noExtra, nullptr, nullptr), kQsaOk);
  // With two extra channels in the target instead of one, only the colours carry over: the 40 is
  // not copied and both extras read 0.
  EXPECT_EQ(PixmapBytes(noExtra), (std::vector<uint8_t>{10, 20, 30, 0, 0, 10, 20, 30, 0, 0}));
  QsaPixmap* small = Numbered(1, 1, kQsaSigRGB);
  EXPECT_EQ(QsaConvertPixmapColors(source, small, nullptr, nullptr), kQsaSizeMismatch);
  QsaPixmap* grey = nullptr;
  ASSERT_EQ(QsaConvertPixmapToSpace(source, &grey, kQsaSigGray, nullptr, nullptr), kQsaOk);
  EXPECT_EQ(grey->colorSpace, kQsaSigGray);
  // One byte a pixel means that the new pixmap has no extra channel, although the source has one.
  EXPECT_EQ(QsaGetPixmapPixelSize(grey), 1);
  for (QsaPixmap* p : {source, same, noExtra, small, grey}) QsaDisposePixmap(p);
}

// A stand-in for the colour-matching engine: a transform is a pair of
// spaces, and applying it inverts the first channel.
struct FakeTransform {
  icColorSpaceSignature in, out;
};
icColorSpaceSignature InSpace(const void* t) { return static_cast<const FakeTransform*>(t)->in; }
icColorSpaceSignature OutSpace(const void* t) { return static_cast<const FakeTransform*>(t)->out; }
// The strides fit only three-channel input and one-channel output, each followed by its extra
// channels, so this serves RGB to grey and no other pair.
QsaStatus Apply(const void*, int32_t count, const uint8_t* src, uint8_t* dst, int32_t srcExtra, int32_t dstExtra) {
  for (int32_t i = 0; i < count; ++i, src += 3 + srcExtra, dst += 1 + dstExtra) *dst = uint8_t(255 - src[0]);
  return kQsaOk;
}

TEST(PixmapColor, ConversionsThroughTheEngineSeam) {
  QsaPixmap* source = Numbered(2, 2, kQsaSigRGB);
  FakeTransform toGrey{kQsaSigRGB, kQsaSigGray}, fromCmyk{kQsaSigCMYK, kQsaSigRGB};
  QsaPixmap* out = nullptr;
  // The services are state shared by the whole process, so the test clears them first to see the
  // result without an engine, and again at its end so that later tests don't inherit the fakes.
  QsaSetPixmapColorServices(nullptr);
  EXPECT_EQ(QsaConvertPixmap(source, &out, &toGrey, nullptr, nullptr, nullptr), kQsaNotImplemented);
  // The same fakes fill both sets of entries, so a transform can be passed in either of the two
  // transform arguments below. Static storage keeps the table valid after the test returns.
  static const QsaPixmapColorServices services{InSpace, OutSpace, InSpace, OutSpace, Apply, Apply};
  QsaSetPixmapColorServices(&services);
  // The transform expects CMYK but the source is RGB, so the call is refused before an output is
  // made.
  EXPECT_EQ(QsaConvertPixmap(source, &out, &fromCmyk, nullptr, nullptr, nullptr), kQsaNoConversion);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(QsaConvertPixmap(source, &out, nullptr, nullptr, nullptr, nullptr), kQsaBadArgument);
  ASSERT_EQ(QsaConvertPixmap(source, &out, &toGrey, nullptr, nullptr, nullptr), kQsaOk);
  EXPECT_EQ(out->colorSpace, kQsaSigGray);
  // The first channels 0, 1, 16 and 17 are each subtracted from 255.
  EXPECT_EQ(PixmapBytes(out), (std::vector<uint8_t>{255, 254, 239, 238}));
  // A callback status other than kQsaOk ends the conversion and is returned unchanged. The
  // caller's pointer still names the earlier result, which is therefore disposed of just once.
  auto stop = [](void*, uint32_t) -> QsaStatus { return 77; };
  QsaPixmap* untouched = out;
  EXPECT_EQ(QsaConvertPixmap(source, &out, nullptr, &toGrey, stop, nullptr), 77);
  EXPECT_EQ(out, untouched);
  QsaSetPixmapColorServices(nullptr);
  QsaDisposePixmap(out);
  QsaDisposePixmap(source);
}

}  // namespace
