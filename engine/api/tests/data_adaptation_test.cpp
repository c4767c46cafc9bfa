// The set-wide colour operations of the calculation: adaptation to D50
// and the optical brightener compensation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "colorlib/spaces/tristimulus.h"
#include "engine/api/data_adaptation.h"

namespace {

// Black, white (Lab as given) and one mid patch, with corner indexes found.
QsaMeasData* LabSet(const double* white) {
  QsaMeasData* set = QsaMeasDataNew(kQsaSigLab, 3, 0);
  const double black[10] = {5, 0, 0}, mid[10] = {50, 10, -20};
  double w[10] = {white[0], white[1], white[2]};
  QsaMeasDataSetPatch(set, 0, black);
  QsaMeasDataSetPatch(set, 1, w);
  QsaMeasDataSetPatch(set, 2, mid);
  QsaMeasData* device = QsaMeasDataNew(kQsaSigRGB, 3, 0);
  const double d0[10] = {0, 0, 0}, d1[10] = {255, 255, 255}, d2[10] = {128, 100, 60};
  QsaMeasDataSetPatch(device, 0, d0);
  QsaMeasDataSetPatch(device, 1, d1);
  QsaMeasDataSetPatch(device, 2, d2);
  QsaMeasDataFindCornerPatches(device);
  QsaMeasDataCopyCornerIndexes(device, set);
  QsaMeasDataFree(device);
  return set;
}

double PatchChannel(QsaMeasData* set, int index, int channel) {
  double p[10] = {};
  QsaMeasDataGetPatch(set, index, p);
  return p[channel];
}

TEST(BrightenerCompensation, MethodsAndTheirLimits) {
  struct Case {
    int method;
    double white[3];
    double target[3];  // expected white afterwards
  } cases[] = {
      {1, {95, 1, 0}, {95, 1, 0}},             // b* = 0: nothing to scale by, left alone
      {2, {95, 1, -2}, {95, 1, -2}},           // above -3: unchanged
      {2, {95, 3, -12}, {97, 1, -4}},          // a third of a* and b*, L* + 2
      {1, {95, 2, -6}, {96, -0.0, 0}},         // method 1 towards b* 0
  };
  for (const Case& c : cases) {
    QsaMeasData* set = LabSet(c.white);
    const double mid = PatchChannel(set, 2, 0);
    ASSERT_EQ(TsmCompensateBrightener(set, c.method, 0.0), kQsaOk);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(PatchChannel(set, 1, ch), c.target[ch], 0.01) << c.method << " " << ch;
    if (c.target[2] == c.white[2]) {
      EXPECT_NEAR(PatchChannel(set, 2, 0), mid, 1e-9);
    }
    QsaMeasDataFree(set);
  }
}

TEST(DataSetAdaptation, WhitesFarFromNeutralOrNotFiniteAreRefused) {
  const double white[3] = {95, 100, 108};
  struct Case {
    double source[3];
    QsaStatus status;
  } cases[] = {{{0.4, 100, 90}, kQsaWhiteFarFromNeutral},
               {{95, 100, std::numeric_limits<double>::quiet_NaN()}, kQsaWhiteNotFinite},
               {{95.04, 100, 108.89}, kQsaOk}};
  for (const Case& c : cases) {
    QsaMeasData* set = LabSet(white);
    double matrix[9] = {};
    EXPECT_EQ(TsmAdaptDataSet(set, c.source, nullptr, matrix, 1.0), c.status);
    if (c.status != kQsaOk) {
      EXPECT_EQ(matrix[0], 1.0);
    }
    QsaMeasDataFree(set);
  }
}

}  // namespace
