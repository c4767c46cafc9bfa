// Dot areas of predicted tints and the tone-value curves made from them.
#include "engine/printer/tone_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "colorlib/separation/ink_table.h"

namespace {

// Murray-Davies mixtures of the paper and each ink's solid: a tint of
// a % covers a % of the paper with the solid.
struct LinearPrint {
  std::vector<const double*> solids;
  const double* paper;
  int calls = 0;
  int failAt = -1;
};

QsaStatus PredictMixture(const QsaMeasData* set, void* user, const double* values, double* out) {
  auto* print = static_cast<LinearPrint*>(user);
  if (print->calls++ == print->failAt) return kQsaNoConversion;
  for (int b = 0; b < kQsaSpectrumBands; ++b) {
    double r = print->paper[b];
    for (size_t i = 0; i < print->solids.size(); ++i) {
      const double a = values[i] / 100;
      r = (1 - a) * r + a * r * print->solids[i][b] / print->paper[b];
    }
    out[b] = r;
  }
  return kQsaOk;
}

const double* Ink(const char* name) { return QsaFindBuiltinInk(name).spectrum; }

}  // namespace

TEST(ToneValues, DotAreaOfPaperHalftoneAndSolid) {
  const double* paper = Ink("ShinyWhite");
  const struct {
    const char* ink;
    int code;
  } inks[] = {{"Cyan", 0}, {"Magenta", 1}, {"Yellow", 2}, {"Black", 3}, {"Red", 5}, {"Cyan", 4}};
  for (const auto& c : inks) {
    const double* solid = Ink(c.ink);
    double half[kQsaSpectrumBands], percent = -1;
    for (int b = 0; b < kQsaSpectrumBands; ++b) half[b] = (paper[b] + solid[b]) / 2;
    ASSERT_EQ(QsaDotArea(paper, paper, solid, c.code, &percent), kQsaOk) << c.ink;
    EXPECT_NEAR(percent, 0, 1e-4) << c.ink;  // single-precision spectra
    ASSERT_EQ(QsaDotArea(solid, paper, solid, c.code, &percent), kQsaOk) << c.ink;
    EXPECT_NEAR(percent, 100, 1e-4) << c.ink;
    ASSERT_EQ(QsaDotArea(half, paper, solid, c.code, &percent), kQsaOk) << c.ink;
    EXPECT_NEAR(percent, 50, 1e-4) << c.ink;  // Murray-Davies is linear in reflectance
  }
}

TEST(ToneValues, SolidsTooCloseToThePaperAndUnusablePapers) {
  double paper[kQsaSpectrumBands], solid[kQsaSpectrumBands], dark[kQsaSpectrumBands] = {}, percent = -1;
  for (int b = 0; b < kQsaSpectrumBands; ++b) {
    paper[b] = 0.9;
    solid[b] = 0.9 * 0.995;  // 0.0022 above the paper: 1 - 10^-D below 0.01
  }
  for (int code : {0, 3, 5}) {
    ASSERT_EQ(QsaDotArea(solid, paper, solid, code, &percent), kQsaOk) << code;
    EXPECT_EQ(percent, 0) << code;
    EXPECT_EQ(QsaDotArea(solid, dark, solid, code, &percent), kQsaBadArgument) << code;
  }
  EXPECT_EQ(QsaDotArea(solid, paper, solid, 0, nullptr), kQsaBadArgument);
  // Without a paper the one given before stays the paper white.
  ASSERT_EQ(QsaDotArea(paper, paper, solid, 0, &percent), kQsaOk);
  ASSERT_EQ(QsaDotArea(solid, nullptr, solid, 0, &percent), kQsaOk);
  EXPECT_EQ(percent, 0);  // the solid too close to the paper, as above
  EXPECT_EQ(QsaDotArea(solid, dark, solid, 0, &percent), kQsaBadArgument);
  EXPECT_EQ(QsaDotArea(solid, nullptr, solid, 0, &percent), kQsaBadArgument);
}

TEST(ToneValues, CurvesOfALinearPrintAreTheIdentity) {
  LinearPrint print{{Ink("Cyan"), Ink("Magenta"), Ink("Red")}, Ink("ShinyWhite")};
  QsaMeasData* set = QsaMeasDataNew(QsaStringToSignature("3CLR"), 1, 0);
  toneCurveSet curves{};
  ASSERT_EQ(QsaComputeToneValues(PredictMixture, set, &print, &curves), kQsaOk);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(curves.pointCount[c], 11);
    for (double x : {0.0, 15.0, 50.0, 90.0, 100.0}) EXPECT_NEAR(curves.Evaluate(x, c), x, 1e-4) << c;
  }
  // A failing prediction ends the analysis with its status.
  print.calls = 0;
  print.failAt = 14;
  EXPECT_EQ(QsaComputeToneValues(PredictMixture, set, &print, &curves), kQsaNoConversion);
  EXPECT_EQ(QsaComputeToneValues(PredictMixture, nullptr, &print, &curves), kQsaBadArgument);
  // A paper that reflects nothing gives no dot areas; the analysis goes on
  // and every point keeps its tint.
  const QsaSpectrumPrediction dark = [](const QsaMeasData*, void*, const double*, double* out) {
    std::fill(out, out + kQsaSpectrumBands, 0.0);
    return QsaStatus{kQsaOk};
  };
  ASSERT_EQ(QsaComputeToneValues(dark, set, nullptr, &curves), kQsaOk);
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 11; ++k) EXPECT_EQ(curves.pointY[c][k], curves.pointX[c][k]) << c << " " << k;
  QsaMeasDataFree(set);
}
