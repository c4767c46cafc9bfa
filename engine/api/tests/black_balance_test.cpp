// The black point balance of a CMYK separation on a synthetic printer
// whose yellow is weak, so that equal cyan, magenta and yellow print a
// bluish black.
#include <gtest/gtest.h>

#include <cmath>

#include "colorlib/spaces/tristimulus.h"
#include "engine/api/black_balance.h"

namespace {

// Per ink its absorption of X, Y and Z at full coverage.
constexpr double kAbsorption[4][3] = {{0.8, 0.3, 0.1}, {0.2, 0.8, 0.3}, {0.05, 0.1, 0.35}, {0.85, 0.85, 0.85}};

void PrintedLab(const double* cmyk, double* lab) {
  double xyz[3];
  for (int c = 0; c < 3; ++c) {
    xyz[c] = QsaD50White[c] * 0.9;
    for (int ink = 0; ink < 4; ++ink) xyz[c] *= 1 - kAbsorption[ink][c] * cmyk[ink] / 100;
  }
  QsaColorConvertTristimulus(kQsaSigXYZ, xyz, kQsaSigLab, lab);
}

double Chroma(const double* cmyk) {
  double lab[10];
  PrintedLab(cmyk, lab);
  return std::hypot(lab[1], lab[2]);
}

TEST(BlackBalance, MovesCyanAndMagentaAgainstYellowTowardsNeutral) {
  const double levels[4] = {0, 40, 70, 100};
  QsaMeasData* device = QsaMeasDataNew(kQsaSigCMYK, 256, 0);
  QsaMeasData* colour = QsaMeasDataNew(kQsaSigLab, 256, 0);
  for (int i = 0; i < 256; ++i) {
    double cmyk[10] = {levels[i / 64], levels[i / 16 % 4], levels[i / 4 % 4], levels[i % 4]}, lab[10] = {};
    PrintedLab(cmyk, lab);
    QsaMeasDataSetPatch(device, i, cmyk);
    QsaMeasDataSetPatch(colour, i, lab);
  }
  double maxima[4] = {70, 70, 70, 100};
  const double before[4] = {70, 70, 70, 0};
  ASSERT_EQ(TsmBalanceBlackPoint(device, colour, maxima), kQsaOk);
  const double after[4] = {maxima[0], maxima[1], maxima[2], 0};
  EXPECT_LE(maxima[0] + maxima[1] + maxima[2], 210 + 1e-9);  // kept unless yellow reaches 100
  EXPECT_LE(maxima[2], 100);
  EXPECT_EQ(maxima[3], 100);
  EXPECT_GT(maxima[2], 70) << maxima[0] << " " << maxima[1];  // more of the weak yellow
  EXPECT_LT(Chroma(after), Chroma(before) / 2) << Chroma(after) << " " << Chroma(before);
  EXPECT_EQ(TsmBalanceBlackPoint(device, nullptr, maxima), kQsaBadArgument);
  QsaMeasDataFree(device);
  QsaMeasDataFree(colour);
}

}  // namespace
