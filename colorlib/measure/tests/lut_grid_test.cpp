/*
 * Checks the filling of a colour lookup table. For each grid point the input colour passes through
 * an optional input curve, a conversion and an optional output curve, and is stored as 16-bit
 * words, with the last input channel changing fastest. A null conversion callback selects the
 * built-in conversion. Sentinel values in the tables show which words were written, and a progress
 * callback can stop the fill.
 */
#include "colorlib/measure/lut_grid.h"

#include <gtest/gtest.h>

#include <vector>

#include "colorlib/spaces/pixel_encodings.h"

namespace {

struct Seen {
  std::vector<std::vector<double>> inputs;
};

// Notes the input of a point and then does the ordinary conversion, so the table is filled as
// usual. It keeps three values, which suits the RGB inputs used here.
QsaStatus Record(void* userData, icColorSpaceSignature src, const double* values, icColorSpaceSignature dst,
                 QsaColorRec* out) {
  static_cast<Seen*>(userData)->inputs.push_back({values[0], values[1], values[2]});
  return QsaColorConvert(src, values, dst, out);
}

TEST(LutGrid, TwoPointRgbToCmykGrid) {
  // Two points on three axes give 8 grid points of 4 words, 32 in all. The sentinel lets the last
  // check find a word that was skipped.
  std::vector<uint16_t> table(32, 0xBEEF);
  Seen seen;
  ASSERT_EQ(QsaFillLutGrid(table.data(), table.size(), 2, kQsaSigRGB, kQsaSigCMYK, Record, &seen, nullptr, nullptr,
                           nullptr, nullptr, 0, 1),
            kQsaOk);
  ASSERT_EQ(seen.inputs.size(), 8u);
  EXPECT_EQ(seen.inputs[0], (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(seen.inputs[1], (std::vector<double>{0, 0, 255}));
  // Index 4 is 1 * 2 * 2, one step along the first channel, which therefore changes slowest.
  EXPECT_EQ(seen.inputs[4], (std::vector<double>{255, 0, 0}));
  uint16_t words[3];
  ASSERT_EQ(QsaColorChannelsToWords(kQsaSigRGB, seen.inputs[1].data(), words), kQsaOk);
  EXPECT_EQ(std::vector<uint16_t>(words, words + 3), (std::vector<uint16_t>{0, 0, 65535}));
  // Black needs full ink, white none.
  EXPECT_GT(table[3], 60000);
  // The last point is index 7, so white starts at word 7 * 4 = 28.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(table[28 + c], 0);
  for (uint16_t word : table) EXPECT_NE(word, 0xBEEF);
}

TEST(LutGrid, InputWordsOfThePoints) {
  // An identity through 16-bit words shows the grid points' inputs.
  std::vector<uint16_t> table(2 * 2 * 2 * 3);
  ASSERT_EQ(QsaFillLutGrid(table.data(), table.size(), 2, kQsaSigRGB, kQsaSigRGB, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, 0, 1),
            kQsaOk);
  EXPECT_EQ(table[3], 0);
  EXPECT_EQ(table[4], 0);
  EXPECT_EQ(table[5], 65535);
  // Point 4 is the first with full red, and its words start at 4 * 3 = 12.
  EXPECT_EQ(table[12], 65535);
}

TEST(LutGrid, ChannelCurvesAroundTheConversion) {
  // Gamma 2 on every RGB channel; the conversion is the identity, so the
  // last input channel's words show what the curves did to the middle of a
  // 3-point grid (input word 32767).
  QsaChannelCurveRec gamma = {};
  const double two[3] = {2, 2, 2};
  QsaChannelCurveSet(&gamma, kQsaCurveGamma, 3, two);
  // An upper end of 1 for input and output, with the lower ends zero from the initialiser, lets
  // the curve run from 0 to 1.
  for (int c = 0; c < 3; ++c) gamma.params.inHigh[c] = gamma.params.outHigh[c] = 1;
  // The input curve is applied inverted and the output curve forwards. For the middle value 0.5
  // the root 0.7071 gives about 46340 of 65535, and the square 0.25 gives about 16383.
  const struct {
    const QsaChannelCurveRec* in;
    const QsaChannelCurveRec* out;
    uint16_t middle;
  } cases[] = {
      {nullptr, nullptr, 32767},
      {&gamma, nullptr, 46340},  // the inverse curve: sqrt
      {nullptr, &gamma, 16383},  // the forward curve: square
      {&gamma, &gamma, 32767},   // one undoes the other
  };
  for (const auto& c : cases) {
    std::vector<uint16_t> table(27 * 3);
    ASSERT_EQ(QsaFillLutGrid(table.data(), table.size(), 3, kQsaSigRGB, kQsaSigRGB, nullptr, nullptr, c.in, c.out,
                             nullptr, nullptr, 0, 1),
              kQsaOk);
    // Point 1 has only its last channel at the middle, so that channel is word 1 * 3 + 2.
    EXPECT_EQ(table[1 * 3 + 2], c.middle);
    EXPECT_EQ(table[2 * 3 + 2], 65535);  // the ends stay
    EXPECT_EQ(table[0], 0);
  }

  // A curve of unknown kind ends the fill with its status.
  QsaChannelCurveRec unknown = {};
  unknown.kind = 12;
  // The 7 is a sentinel: the unknown kind must be noticed in either curve before the first point
  // is stored.
  std::vector<uint16_t> table(8 * 3, 7);
  EXPECT_EQ(QsaFillLutGrid(table.data(), table.size(), 2, kQsaSigRGB, kQsaSigRGB, nullptr, nullptr, &unknown, nullptr,
                           nullptr, nullptr, 0, 1),
            kQsaUnknownCurveKind);
  EXPECT_EQ(QsaFillLutGrid(table.data(), table.size(), 2, kQsaSigRGB, kQsaSigRGB, nullptr, nullptr, nullptr, &unknown,
                           nullptr, nullptr, 0, 1),
            kQsaUnknownCurveKind);
  EXPECT_EQ(table[0], 7);
}

// Any status other than kQsaOk ends the fill, and the caller gets kQsaCancelled, not the 1
// returned here.
QsaStatus StopAtOnce(void*, int32_t) { return 1; }
QsaStatus Collect(void* data, int32_t progress) {
  static_cast<std::vector<int32_t>*>(data)->push_back(progress);
  return kQsaOk;
}

TEST(LutGrid, ProgressAndFailures) {
  std::vector<uint16_t> table(9 * 9 * 9 * 4, 7);
  EXPECT_EQ(QsaFillLutGrid(table.data(), table.size(), 9, kQsaSigRGB, kQsaSigCMYK, nullptr, nullptr, nullptr, nullptr,
                           StopAtOnce, nullptr, 0, 1),
            kQsaCancelled);
  // The first progress call comes before anything is stored, so the sentinel survives.
  EXPECT_EQ(table[0], 7);
  std::vector<int32_t> seen;
  // The last two arguments are the part of the whole progress that this fill covers. It starts at
  // 0.5 * 65535 = 32767, and a call follows after every 20 of the 729 points.
  ASSERT_EQ(QsaFillLutGrid(table.data(), table.size(), 9, kQsaSigRGB, kQsaSigCMYK, nullptr, nullptr, nullptr, nullptr,
                           Collect, &seen, 0.5, 1),
            kQsaOk);
  ASSERT_EQ(seen.size(), 37u);  // points 0, 20, ..., 720
  EXPECT_EQ(seen[0], 32767);
  EXPECT_EQ(seen[1], static_cast<int32_t>((0.5 + 0.5 * 20.0 / 729) * 65535));
  EXPECT_EQ(QsaFillLutGrid(nullptr, 0, 2, kQsaSigRGB, kQsaSigCMYK, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           0, 1),
            kQsaMissingData);
  EXPECT_EQ(QsaFillLutGrid(table.data(), table.size(), 1, kQsaSigRGB, kQsaSigCMYK, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, 0, 1),
            kQsaBadArgument);
  // Two points per axis with four output channels need 2 * 2 * 2 * 4 = 32 words, so 31 is one too
  // few.
  EXPECT_EQ(QsaFillLutGrid(table.data(), 31, 2, kQsaSigRGB, kQsaSigCMYK, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, 0, 1),
            kQsaBadArgument);
  EXPECT_EQ(QsaFillLutGrid(table.data(), table.size(), 2, kQsaSigRGB, kQsaSigStatus, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, 0, 1),
            kQsaNoConversion);
}

}  // namespace
