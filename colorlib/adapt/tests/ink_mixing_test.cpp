#include "colorlib/adapt/ink_mixing.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using MeasData = QsaMeasDataPtr;

// Cyan, magenta, yellow, black solids and a slightly yellowish paper, in XYZ.
MeasData InkSet(bool withPaper) {
  const double patches[5][10] = {
      {15, 22, 50}, {35, 18, 15}, {75, 80, 8}, {1.5, 1.6, 1.3}, {90, 93, 75}};
  MeasData ds(QsaMeasDataNew(kQsaSigXYZ, withPaper ? 5 : 4, 1));
  for (int i = 0; i < (withPaper ? 5 : 4); ++i) QsaMeasDataSetPatch(ds.get(), i, patches[i]);
  return ds;
}

}  // namespace

TEST(InkMixing, PaperAndSolids) {
  MeasData ds = InkSet(true);
  const double none[10] = {};
  double out[10];
  ASSERT_EQ(QsaPredictInkMix(kQsaSigCMYK, none, kQsaSigXYZ, out, ds.get()), kQsaOk);
  EXPECT_NEAR(out[0], 90, 1e-9);
  EXPECT_NEAR(out[2], 75, 1e-9);
  const double magenta[10] = {0, 100};
  ASSERT_EQ(QsaPredictInkMix(kQsaSigCMYK, magenta, kQsaSigXYZ, out, ds.get()), kQsaOk);
  EXPECT_NEAR(out[0], 35, 1e-9);
  EXPECT_NEAR(out[1], 18, 1e-9);
  // Half of cyan and half of yellow: the product of the two filters.
  const double mix[10] = {50, 0, 50};
  ASSERT_EQ(QsaPredictInkMix(kQsaSigCMYK, mix, kQsaSigXYZ, out, ds.get()), kQsaOk);
  EXPECT_NEAR(out[1], 93 * ((22 + 93) / 2.0 / 93) * ((80 + 93) / 2.0 / 93), 1e-9);

  // Without a paper patch the D50 white is the paper.
  MeasData noPaper = InkSet(false);
  ASSERT_EQ(QsaPredictInkMix(kQsaSigCMYK, none, kQsaSigLab, out, noPaper.get()), kQsaOk);
  EXPECT_NEAR(out[0], 100, 1e-9);
  EXPECT_NEAR(out[1], 0, 1e-9);
  // Too few solids for the ink space.
  EXPECT_NE(QsaPredictInkMix(QsaFourCC("6CLR"), none, kQsaSigLab, out, noPaper.get()), kQsaOk);
}
