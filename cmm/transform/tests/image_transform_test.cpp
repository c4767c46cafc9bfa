/*
 * Runs image conversions through descriptors wrapped round a hand-made transform that halves every
 * channel, so expected values can be worked out by hand. Each test builds a descriptor, converts a
 * few pixels and checks both the status and the buffer, since some calls report an error after
 * writing output. The cases cover refused arguments, the separate pass that keeps black,
 * conversion in place, a grey source left untouched, and extra channels with a progress callback.
 */
#include "cmm/transform/image_transform.h"

#include <gtest/gtest.h>

#include <vector>

#include "cmm/transform/tests/hand_transform.h"
#include "colorlib/numeric/numeric_kernel.h"

namespace {

// Owns both the transform and the descriptor built on it, and disposes of the descriptor first.
// Depth 0 means 8-bit and 1 means 16-bit channels, hence depth + 1 bytes per channel.
struct Descriptor {
  QsaTransform* transform;
  QsaHandle handle = nullptr;
  Descriptor(uint32_t space, int32_t mode, int32_t depth, int16_t blackMode, double threshold = 50)
      : transform(NewHalvingTransform(space, uint16_t(depth + 1))) {
    const int16_t n = QsaColorSpaceChannels(space);
    handle = QsaICCNewImageTransform({mode, depth, space, space, n, n, 1, blackMode, threshold, transform});
  }
  ~Descriptor() {
    QsaICCDisposeImageTransform(handle);
    QsaICCDisposeTransform(transform);
  }
};

// The callback has no context argument, so a test sets its answer here before converting.
int16_t gFirstAnswer;
int16_t CancelFirst(int32_t index, int32_t) { return index == 0 ? gFirstAnswer : 0; }

}  // namespace

TEST(ImageTransform, NoDescriptor) {
  uint8_t px[4] = {};
  EXPECT_EQ(QsaICCConvertPixels(nullptr, 1, px, px, 0, 0, nullptr), kQsaBadArgument);
  EXPECT_EQ(QsaICCImageTransformInputSpace(nullptr), 0u);
  EXPECT_EQ(QsaICCImageTransformOutputSpace(nullptr), 0u);
  // Mode 2 is refused only at conversion; the descriptor still reports its spaces.
  Descriptor unknown(kQsaSigRGB, 2, 0, 1);
  uint8_t out[4] = {};
  EXPECT_EQ(QsaICCConvertPixels(unknown.handle, 1, px, out, 0, 0, nullptr), kQsaBadArgument);
  EXPECT_EQ(QsaICCImageTransformInputSpace(unknown.handle), kQsaSigRGB);
}

// Pixels from the threshold up keep their K; C, M and Y are converted
// with K 0.  Both depths, the threshold taken as the engine scales it.
TEST(ImageTransform, KeepBlackFromTheThreshold) {
  for (int32_t depth = 0; depth <= 1; ++depth) {
    SCOPED_TRACE(depth);
    Descriptor d(kQsaSigCMYK, kQsaImageTransformTable, depth, 3, 40);
    // 40 percent is 102 of 255 or 26214 of 65535.
    const uint16_t u = depth ? QsaScaleToWord(40, 0, 100) : QsaScaleToByte(40, 0, 100);
    const uint16_t top = depth ? 65535 : 255;
    std::vector<uint16_t> words = {200, 100, 40, u, 200, 100, 40, uint16_t(u - 1), 80, 60, 20, top};
    // At depth 1 this copy truncates the words, but it is not read then.
    std::vector<uint8_t> bytes(words.begin(), words.end());
    std::vector<uint16_t> outWords(words.size());
    std::vector<uint8_t> outBytes(words.size());
    const void* in = depth ? static_cast<const void*>(words.data()) : bytes.data();
    void* out = depth ? static_cast<void*>(outWords.data()) : outBytes.data();
    ASSERT_EQ(QsaICCConvertPixels(d.handle, 3, in, out, 0, 0, nullptr), 0);
    auto at = [&](int i) { return depth ? int(outWords[size_t(i)]) : int(outBytes[size_t(i)]); };
    EXPECT_NEAR(at(0), 100, 1);
    EXPECT_EQ(at(3), u);  // at the threshold: kept
    // In bytes, K 101 is halved to about 50.
    EXPECT_NEAR(at(7), (u - 1) / 2, 1);  // just below: converted
    EXPECT_EQ(at(11), top);
    EXPECT_NEAR(at(8), 40, 1);
  }
}

TEST(ImageTransform, InPlaceBlackPass) {
  const uint8_t pixels[8] = {200, 100, 40, 250, 60, 30, 20, 10};
  uint8_t apart[8] = {};
  Descriptor copying(kQsaSigCMYK, kQsaImageTransformTable, 0, 2);
  ASSERT_EQ(QsaICCConvertPixels(copying.handle, 2, pixels, apart, 0, 0, nullptr), 0);
  uint8_t inPlace[8];
  std::copy(pixels, pixels + 8, inPlace);
  ASSERT_EQ(QsaICCConvertPixels(copying.handle, 2, inPlace, inPlace, 0, 0, nullptr), 0);
  EXPECT_TRUE(std::equal(apart, apart + 8, inPlace));
  // Plain halving would give 125; 250 is above the default threshold of 50 percent, so it is kept.
  EXPECT_EQ(inPlace[3], 250);
  // Without blackMode 2 the pass cannot run on one buffer; the main
  // conversion has been done.
  Descriptor distinctOnly(kQsaSigCMYK, kQsaImageTransformTable, 0, 3);
  // The previous conversion overwrote the buffer, so it is filled again.
  std::copy(pixels, pixels + 8, inPlace);
  EXPECT_EQ(QsaICCConvertPixels(distinctOnly.handle, 2, inPlace, inPlace, 0, 0, nullptr), kQsaNotImplemented);
  EXPECT_NEAR(inPlace[3], 125, 1);
  Descriptor noPass(kQsaSigCMYK, kQsaImageTransformTable, 0, 1);
  std::copy(pixels, pixels + 8, inPlace);
  EXPECT_EQ(QsaICCConvertPixels(noPass.handle, 2, inPlace, inPlace, 0, 0, nullptr), 0);
}

// A failing system conversion of grey leaves the caller's pixels as they
// were: the inversion works on a copy.
TEST(ImageTransform, GreySourceIsNeverWritten) {
  Descriptor system(kQsaSigGray, kQsaImageTransformSystem, 0, 1);
  const uint8_t grey[4] = {0, 10, 200, 255};
  uint8_t out[4] = {};
  EXPECT_EQ(QsaICCConvertPixels(system.handle, 4, grey, out, 0, 0, nullptr), kQsaAnsweredNo);
  // Inverting in place would have left 245 here and 55 in the next value.
  EXPECT_EQ(grey[1], 10);
  EXPECT_EQ(grey[2], 200);
}

TEST(ImageTransform, TableModeCarriesExtrasAndProgress) {
  Descriptor d(kQsaSigRGB, kQsaImageTransformTable, 1, 1);
  const uint16_t in[8] = {1000, 2000, 4000, 77, 60000, 0, 65535, 88};
  uint16_t out[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  gFirstAnswer = kQsaCancelled;
  // One extra channel in and two out make pixels of 4 and 5 words. Cancelling at index 0 sets the
  // status, yet both pixels are expected to be converted.
  EXPECT_EQ(QsaICCConvertPixels(d.handle, 2, in, out, 1, 2, CancelFirst), kQsaCancelled);
  EXPECT_NEAR(out[0], 500, 1);
  // The destination's extras keep their 9s; the source's 77 is not copied over.
  EXPECT_EQ(out[3], 9);
  EXPECT_EQ(out[4], 9);
  EXPECT_NEAR(out[5], 30000, 1);  // the second pixel, past both extras
  EXPECT_NEAR(out[6], 0, 1);
  EXPECT_NEAR(out[7], 65535 / 2, 1);
}
