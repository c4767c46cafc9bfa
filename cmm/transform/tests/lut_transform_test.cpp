/*
 * Checks the lookup-table transform against grids whose right answer is known: a copied channel, a
 * linear mix, or hashed values that two code paths must agree on. A test creates a transform for
 * given channel counts, depth and grid points, has QsaLutBuild fill its tables and grid through
 * plain callbacks, runs QsaLutApply over made-up pixels and compares the output. The callbacks
 * take no context from the tests, so the copied grid and the scripted progress answers go through
 * globals that must be set before the build or the run that reads them. The test that creates a
 * transform also frees it.
 */
#include "cmm/transform/lut_transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A grid procedure that needs no world: output o = a linear mix of the
// inputs, which simplex interpolation reproduces up to rounding.
QsaStatus LinearGrid(const void* source, void* destination, const QsaColorWorld*, int16_t) {
  const auto* in = static_cast<const uint16_t*>(source);
  auto* out = static_cast<uint16_t*>(destination);
  // The weights add up to at most 5, so dividing by 5 keeps the result within a word: with all
  // inputs at 65535, o = 1 gives 5 × 65535 / 5 = 65535 and o = 2 gives 39321. Four words are read
  // whatever the channel count, so a direct caller must supply four, with zeros for absent
  // channels.
  for (int o = 0; o < 6; ++o) out[o] = uint16_t((in[0] * uint32_t((o + 1) % 3) + in[1] + in[2] + in[3]) / 5);
  return kQsaOk;
}

// Output o = input channel o mod n, exactly, with the channel count fixed
// by the test.
int gChannels = 3;
QsaStatus CopyGrid(const void* source, void* destination, const QsaColorWorld*, int16_t) {
  const auto* in = static_cast<const uint16_t*>(source);
  auto* out = static_cast<uint16_t*>(destination);
  for (int o = 0; o < 16; ++o) out[o] = in[o % gChannels];
  return kQsaOk;
}

QsaLutTransform* NewCopyLut(int in, int out, int bytes, int points) {
  // CopyGrid reads this global while the grid is being built, so it has to be set before
  // QsaLutBuild.
  gChannels = in;
  QsaLutTransform* lut = nullptr;
  EXPECT_EQ(QsaLutTransformNew(int16_t(in), int16_t(out), uint16_t(bytes), uint16_t(points), &lut), 0);
  if (lut) {
    EXPECT_EQ(QsaLutBuild(lut, nullptr, CopyGrid, nullptr, nullptr), 0);
  }
  // Null when creation failed, otherwise the caller's to free.
  return lut;
}

// The answers a test scripts for the progress callback, and the number used so far; tests reset
// both before a run.
int16_t gAnswers[3];
int gAnswerCalls = 0;
// Hands out the three answers in order and then repeats the last. The counter stops at 3, so it
// cannot tell three calls from more.
int16_t Answer(int32_t, int32_t) { return gAnswers[gAnswerCalls < 3 ? gAnswerCalls++ : 2]; }

}  // namespace

TEST(LutTransform, GridGeometryFollowsThePointCount) {
  // The intervals between points divide the 65536 word values evenly, so (points - 1) << shift is
  // 65536 and the mask is one less than a cell's width. For 17 points, 16 cells of 4096 values
  // give shift 12 and mask 4095.
  struct Case {
    uint16_t points, shift, mask;
  } cases[] = {{3, 15, 32767}, {5, 14, 16383}, {9, 13, 8191}, {17, 12, 4095}, {33, 11, 2047}, {65, 10, 1023}};
  for (const Case& c : cases) {
    QsaLutTransform* lut = nullptr;
    ASSERT_EQ(QsaLutTransformNew(3, 3, 1, c.points, &lut), 0);
    EXPECT_EQ(lut->cellShift, c.shift);
    EXPECT_EQ(lut->fractionMask, c.mask);
    EXPECT_EQ(lut->inputTableLength, 256u);
    // Offsets count grid words, with the first channel varying slowest: at 9 points and 3 outputs
    // one step along it skips 3 × 81 = 243 words, while the last channel's final node lies only 24
    // words in.
    EXPECT_EQ(lut->nodeOffsets[0][1], 3u * c.points * c.points);
    EXPECT_EQ(lut->nodeOffsets[2][c.points - 1], 3u * (c.points - 1));
    EXPECT_EQ(QsaLutTransformFree(lut), 0);
  }
  EXPECT_EQ(QsaLutTransformFree(nullptr), kQsaNullRecord);
  EXPECT_EQ(QsaLutTransformDepth(nullptr), 0u);
}

TEST(LutTransform, RefusesGeometryBeyondItsTables) {
  // A non-null start value, never dereferenced, so that null after the first refusal proves the
  // call cleared it.
  QsaLutTransform* lut = reinterpret_cast<QsaLutTransform*>(1);
  // Columns are inputs, outputs, bytes per channel and points. Ten points make 9 intervals, which
  // is no power of two; 129 and 2 do have a power of two but fall outside the accepted sizes.
  const int bad[][4] = {{17, 3, 1, 9}, {0, 3, 1, 9}, {3, 0, 1, 9}, {3, 3, 3, 9}, {3, 3, 1, 10}, {3, 3, 1, 129}, {3, 3, 1, 2}};
  for (const auto& b : bad) {
    EXPECT_EQ(QsaLutTransformNew(int16_t(b[0]), int16_t(b[1]), uint16_t(b[2]), uint16_t(b[3]), &lut), kQsaBadArgument);
    EXPECT_EQ(lut, nullptr);
  }
}

TEST(LutTransform, TopWordLandsOnTheLastNodeAndNodesAreExact) {
  QsaLutTransform* lut = NewCopyLut(3, 3, 2, 33);
  ASSERT_NE(lut, nullptr);
  const uint16_t last = 65535;
  // Make the last node distinct so that landing one short would show.
  lut->grid[(33 * 33 * 33 - 1) * 3] = 4242;
  // At 33 points a cell is 2048 wide, so a plain split of 65535 gives cell 31 and fraction 2047,
  // just short of node 32. Only special handling of the top word returns 4242 unblended.
  uint16_t px[2][3] = {{last, last, last}, {6144, 6144, 6144}}, out[2][3] = {};
  ASSERT_EQ(QsaLutApply(lut, 2, px, out, 0, 0, nullptr), 0);
  EXPECT_EQ(out[0][0], 4242);
  EXPECT_EQ(out[0][1], 65535);
  // 2048 × 3 is node (3, 3, 3), whose words are 3 × 65535 / 32 rounded.
  EXPECT_EQ(out[1][0], (3 * 65535 + 16) / 32);
  EXPECT_EQ(out[1][2], (3 * 65535 + 16) / 32);
  uint8_t top[3] = {255, 255, 255}, topOut[3] = {};
  QsaLutTransform* bytes = NewCopyLut(3, 3, 1, 17);
  bytes->grid[(17 * 17 * 17 - 1) * 3 + 1] = 0x1234;
  ASSERT_EQ(QsaLutApply(bytes, 1, top, topOut, 0, 0, nullptr), 0);
  EXPECT_EQ(topOut[1], 0x12);  // the high byte of the last node's word
  QsaLutTransformFree(lut);
  QsaLutTransformFree(bytes);
}

// Every loop (the fixed ones and the general one, both depths) reproduces
// a linear grid, carries extras past untouched and repeats equal pixels.
TEST(LutTransform, EveryLoopInterpolatesALinearGrid) {
  const int pairs[][2] = {{3, 3}, {3, 4}, {4, 3}, {4, 4}, {4, 6}, {1, 3}, {3, 6}, {5, 2}};
  for (int bytes = 1; bytes <= 2; ++bytes) {
    for (const auto& p : pairs) {
      SCOPED_TRACE(testing::Message() << bytes << " bytes, " << p[0] << " -> " << p[1]);
      QsaLutTransform* lut = nullptr;
      ASSERT_EQ(QsaLutTransformNew(int16_t(p[0]), int16_t(p[1]), uint16_t(bytes), 17, &lut), 0);
      ASSERT_EQ(QsaLutBuild(lut, nullptr, LinearGrid, nullptr, nullptr), 0);
      // One extra channel per input pixel and two per output pixel, matching the 1 and 2 passed to
      // QsaLutApply.
      const int n = 40, inStep = p[0] + 1, outStep = p[1] + 2;
      // The fill value marks output the transform must not write; the extras are compared with it
      // at the end.
      std::vector<uint16_t> in(size_t(n * inStep)), out(size_t(n * outStep), 0xABCD);
      // Pixels 30 to 39 are all 777 to exercise the repeated-pixel path; the earlier ones are
      // spread over the word range.
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < inStep; ++c)
          in[size_t(i * inStep + c)] = uint16_t(i >= 30 ? 777 : (i * 1601 + c * 9973) % 65536);
      std::vector<uint8_t> in8(in.size()), out8(out.size(), 0xCD);
      for (size_t k = 0; k < in.size(); ++k) in8[k] = uint8_t(in[k] >> 8);
      const void* source = bytes == 1 ? static_cast<const void*>(in8.data()) : in.data();
      void* destination = bytes == 1 ? static_cast<void*>(out8.data()) : out.data();
      ASSERT_EQ(QsaLutApply(lut, n, source, destination, 1, 2, nullptr), 0);
      for (int i = 0; i < n; ++i) {
        uint16_t words[16] = {}, expect[16] = {};
        // Bytes widen by 257 so that 255 becomes 65535 and the whole range is kept. Channels
        // beyond the input count stay zero, as LinearGrid needs.
        for (int c = 0; c < p[0]; ++c) words[c] = bytes == 1 ? uint16_t(in8[size_t(i * inStep + c)] * 257) : in[size_t(i * inStep + c)];
        LinearGrid(words, expect, nullptr, 2);
        for (int o = 0; o < p[1]; ++o) {
          const int got = bytes == 1 ? out8[size_t(i * outStep + o)] : out[size_t(i * outStep + o)];
          const int want = bytes == 1 ? expect[o] >> 8 : expect[o];
          // Node words are already truncated by the division, so interpolation may differ by a few
          // units. In bytes even one unit can change the result by one: 0x11FF and 0x1200 have
          // high bytes 0x11 and 0x12.
          EXPECT_NEAR(got, want, bytes == 1 ? 1 : 3) << "pixel " << i << " channel " << o;
        }
        for (int e = p[1]; e < outStep; ++e)
          EXPECT_EQ(bytes == 1 ? out8[size_t(i * outStep + e)] : out[size_t(i * outStep + e)], bytes == 1 ? 0xCD : 0xABCD);
      }
      QsaLutTransformFree(lut);
    }
  }
}

TEST(LutTransform, FirstNonZeroProgressAnswerIsTheStatus) {
  QsaLutTransform* lut = NewCopyLut(3, 3, 1, 9);
  std::vector<uint8_t> px(3000 * 3, 7), out(px.size(), 0);
  gAnswerCalls = 0;
  // The refusal comes first and is followed by zeros, so a loop that kept the latest answer would
  // return 0 and fail here.
  gAnswers[0] = kQsaCancelled, gAnswers[1] = 0, gAnswers[2] = 0;
  EXPECT_EQ(QsaLutApply(lut, 3000, px.data(), out.data(), 0, 0, Answer), kQsaCancelled);
  EXPECT_EQ(gAnswerCalls, 3);              // pixels 0, 1024 and 2048
  EXPECT_EQ(out[2999 * 3 + 2], 7);  // the run is still finished
  gAnswerCalls = 0;
  gAnswers[0] = 0, gAnswers[1] = 0, gAnswers[2] = 0;
  EXPECT_EQ(QsaLutApply(lut, 3000, px.data(), out.data(), 0, 0, Answer), 0);
  EXPECT_EQ(QsaLutApply(nullptr, 1, px.data(), out.data(), 0, 0, nullptr), kQsaNullRecord);
  QsaLutTransformFree(lut);
}

TEST(LutTransform, FailingProcedureEndsTheBuildWithoutSettingTables) {
  QsaLutTransform* lut = nullptr;
  ASSERT_EQ(QsaLutTransformNew(3, 3, 1, 3, &lut), 0);
  // The lambda captures nothing, which lets it convert to the plain function pointer the build
  // takes.
  auto failing = [](const void*, void*, const QsaColorWorld*, int16_t, int16_t) -> QsaStatus { return 6022; };
  EXPECT_EQ(QsaLutBuild(lut, failing, CopyGrid, nullptr, nullptr), 6022);
  EXPECT_EQ(lut->hasInputTables, 0u);
  // With no input procedure and a working grid, the build reaches the output stage before it
  // fails.
  EXPECT_EQ(QsaLutBuild(lut, nullptr, CopyGrid, failing, nullptr), 6022);
  EXPECT_EQ(lut->hasOutputTables, 0u);
  EXPECT_EQ(QsaLutFillGrid(lut, nullptr, nullptr), kQsaNullRecord);
  EXPECT_EQ(QsaLutFillInputTables(nullptr, nullptr, nullptr), kQsaBadArgument);
  QsaLutTransformFree(lut);
}

namespace {

// A grid of scattered values (a hash of the node) and scattered tables,
// where any slip in picking a tetrahedron or a table entry shows.
QsaStatus ScatteredGrid(const void* source, void* destination, const QsaColorWorld*, int16_t) {
  const auto* in = static_cast<const uint16_t*>(source);
  auto* out = static_cast<uint16_t*>(destination);
  // Unsigned arithmetic wraps by definition, so the hash is repeatable. It does not depend on the
  // output count, so grids of 3, 4 and 5 outputs hold the same words in the channels they share.
  for (int o = 0; o < 5; ++o) out[o] = uint16_t((in[0] * 7919u + in[1] * 104729u + in[2] * 1299709u + o * 4099u) >> 3);
  return kQsaOk;
}

// The last two arguments are the bytes per channel of source and destination.
QsaStatus ScatteredTable(const void* source, void* destination, const QsaColorWorld*, int16_t from, int16_t to) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  for (int c = 0; c < 5; ++c) {
    const uint32_t v = from == 1 ? static_cast<const uint8_t*>(source)[c] * 257u
                                 : static_cast<const uint16_t*>(source)[c];
    // The multiplier is odd, so each channel's table is a permutation of the 65536 words and two
    // different inputs never share an entry.
    const uint32_t w = (v * 40503u + uint32_t(c) * 977u) & 0xFFFF;
    if (to == 1) d[c] = uint8_t(w >> 8);
    else std::memcpy(d + 2 * c, &w, 2);
  }
  return kQsaOk;
}

}  // namespace

// The three-channel loops give exactly what the general loop gives (a
// three-to-five transform over the same grid), with and without tables,
// on pixels with equal fractions, repeated pixels, a run of them and the top value.
TEST(LutTransform, ThreeChannelLoopsMatchTheGeneralLoop) {
  for (int bytes = 1; bytes <= 2; ++bytes) {
    for (bool tables : {false, true}) {
      for (int out : {3, 4}) {
        for (uint16_t points : {9, 33}) {
          SCOPED_TRACE(testing::Message() << bytes << " bytes, tables " << tables << ", 3 -> " << out << ", "
                                          << points << " points");
          QsaLutTransform *fixed = nullptr, *general = nullptr;
          ASSERT_EQ(QsaLutTransformNew(3, int16_t(out), uint16_t(bytes), points, &fixed), 0);
          // Same inputs, depth and grid as the first transform; only the fifth output sends it
          // through the general loop.
          ASSERT_EQ(QsaLutTransformNew(3, 5, uint16_t(bytes), points, &general), 0);
          QsaLutStageProc table = tables ? ScatteredTable : nullptr;
          ASSERT_EQ(QsaLutBuild(fixed, table, ScatteredGrid, table, nullptr), 0);
          ASSERT_EQ(QsaLutBuild(general, table, ScatteredGrid, table, nullptr), 0);
          const int n = 3000;
          std::vector<uint16_t> words(3 * n);
          for (int i = 0; i < 3 * n; ++i) words[size_t(i)] = uint16_t(uint32_t(i) * 2654435761u >> 16);
          // Pixel 10 is the top value. Pixel 11 has channels 0x2000 apart, a whole number of cells
          // at both 9 and 33 points, so as words without tables all three fractions are equal and
          // the choice of tetrahedron is a tie.
          for (int c = 0; c < 3; ++c) words[size_t(30 + c)] = 0xFFFF, words[size_t(33 + c)] = uint16_t(0x1234 + 0x2000 * c);
          words[36] = words[37] = 0x4321;  // equal fractions in two channels
          for (int c = 0; c < 3; ++c) words[size_t(39 + c)] = words[size_t(36 + c)];  // a repeated pixel
          // Together with pixel 100 this makes 19 equal pixels. Counting in eights from pixel 0,
          // they fill round 104 to 111 and only part of the rounds on either side.
          for (int i = 101; i < 119; ++i)  // a run of equal pixels across the eight-pixel rounds
            for (int c = 0; c < 3; ++c) words[size_t(3 * i + c)] = words[size_t(300 + c)];
          std::vector<uint8_t> bytes8(words.size());
          for (size_t k = 0; k < words.size(); ++k) bytes8[k] = uint8_t(words[k] >> 8);
          const void* source = bytes == 1 ? static_cast<const void*>(bytes8.data()) : words.data();
          // Word storage serves both depths; a byte run fills just the first half, read back
          // through the byte pointers below.
          std::vector<uint16_t> a(size_t(out) * n), b(size_t(5) * n);
          ASSERT_EQ(QsaLutApply(fixed, n, source, a.data(), 0, 0, nullptr), 0);
          ASSERT_EQ(QsaLutApply(general, n, source, b.data(), 0, 0, nullptr), 0);
          const auto* a8 = reinterpret_cast<const uint8_t*>(a.data());
          const auto* b8 = reinterpret_cast<const uint8_t*>(b.data());
          int mismatches = 0;
          for (int i = 0; i < n; ++i)
            for (int o = 0; o < out; ++o) {
              // The general output advances five channels per pixel, of which only the first three
              // or four are compared.
              const size_t p = size_t(i * out + o), q = size_t(i * 5 + o);
              mismatches += bytes == 1 ? a8[p] != b8[q] : a[p] != b[q];
            }
          EXPECT_EQ(mismatches, 0);
          QsaLutTransformFree(fixed);
          QsaLutTransformFree(general);
        }
      }
    }
  }
}

// Short runs of 8-bit pixels locate their values one by one, long runs
// through a table of every value: both give the same pixels.
TEST(LutTransform, ShortEightBitRunsMatchLongOnes) {
  for (bool tables : {false, true}) {
    for (uint16_t points : {9, 33}) {
      SCOPED_TRACE(testing::Message() << "tables " << tables << ", " << points << " points");
      QsaLutTransform* lut = nullptr;
      ASSERT_EQ(QsaLutTransformNew(3, 4, 1, points, &lut), 0);
      QsaLutStageProc table = tables ? ScatteredTable : nullptr;
      ASSERT_EQ(QsaLutBuild(lut, table, ScatteredGrid, table, nullptr), 0);
      const int n = 512;
      std::vector<uint8_t> in(3 * n), whole(4 * n), single(4 * n);
      for (int i = 0; i < 3 * n; ++i) in[size_t(i)] = uint8_t(uint32_t(i) * 2654435761u >> 24);
      // Makes the first pixel the top value, so both paths also have to reach the last node.
      in[0] = in[1] = in[2] = 255;
      ASSERT_EQ(QsaLutApply(lut, n, in.data(), whole.data(), 0, 0, nullptr), 0);
      // The same 512 pixels again as runs of one, each written to its own place so the two buffers
      // can be compared whole.
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(QsaLutApply(lut, 1, &in[size_t(3 * i)], &single[size_t(4 * i)], 0, 0, nullptr), 0);
      EXPECT_EQ(whole, single);
      QsaLutTransformFree(lut);
    }
  }
}
