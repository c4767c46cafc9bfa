/*
 * Checks storing measurement sets in property trees and reading them back, then the colour
 * helpers: chroma softening, conversion for display and colours computed from spectra. The
 * settings tests go through a "Colors" subtree with one string per patch beside "Count" and
 * "DataType". The colour tests compare against values that can be worked out by hand.
 */
#include "colorlib/measure/meas_settings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "colorlib/measure/tests/test_support.h"

namespace {

// Disposes of the root when a Tree goes out of scope, also when an ASSERT leaves the test early.
// Subtree pointers such as colors are borrowed from it.
struct TreeDeleter {
  void operator()(QsaPropertyTree* tree) const { QsaDisposePropertyTree(tree, true); }
};
using Tree = std::unique_ptr<QsaPropertyTree, TreeDeleter>;

TEST(MeasSettings, WritesAndReadsASet) {
  Set ds(QsaMeasDataNew(kQsaSigLab, 2, 2));
  ds->values[0] = 50;
  // With three channels per patch, indices 3 and 5 are L* and b* of the second patch; unset values
  // are expected to be 0.
  ds->values[3] = 60.12346;
  ds->values[5] = -3;
  QsaMeasDataSetPatchName(ds.get(), 1, "Second one");
  Tree tree(QsaNewPropertyTree());
  // An entry left from earlier settings must be gone after writing, which the count of 2 below
  // confirms.
  QsaSetStringProperty(QsaGetOrAddSubTree(tree.get(), "Colors"), "stale", "1 2 3");
  ASSERT_EQ(QsaMeasDataToSettings(ds.get(), tree.get()), kQsaOk);
  EXPECT_EQ(QsaGetIntegerProperty(tree.get(), "Count", 0), 2);
  // The number is the signature 'Lab ' read as a 32-bit integer, 0x4C616220.
  EXPECT_EQ(QsaGetIntegerProperty(tree.get(), "DataType", 0), 1281450528);
  EXPECT_STREQ(QsaGetStringProperty(tree.get(), "INSTRUMENTATION", ""), "Unknown");
  QsaPropertyTree* colors = QsaGetSubTree(tree.get(), "Colors");
  ASSERT_EQ(colors->count, 2);
  // A patch without a name is stored under its position label, a named one under its name. Values
  // keep four decimals, so 60.12346 becomes 60.1235, and that is what reads back.
  EXPECT_STREQ(QsaGetStringProperty(colors, "A1", ""), "50.0000 0.0000 0.0000");
  EXPECT_STREQ(QsaGetStringProperty(colors, "Second one", ""), "60.1235 0.0000 -3.0000");

  QsaMeasData* back = nullptr;
  ASSERT_EQ(QsaMeasDataFromSettings(tree.get(), &back), kQsaOk);
  Set owned(back);
  ASSERT_EQ(back->count, 2);
  EXPECT_EQ(back->colorSpace, kQsaSigLab);
  EXPECT_EQ(back->rowLength, 2);
  EXPECT_NEAR(back->values[3], 60.1235, 1e-12);
  EXPECT_STREQ(back->patches[1].name, "Second one");
  EXPECT_STREQ(QsaMeasDataGetKeyword(back, "MEASUREMENT_SOURCE", ""), "Unknown");
}

TEST(MeasSettings, ShortAndBrokenSettings) {
  Tree tree(QsaNewPropertyTree());
  QsaSetIntegerProperty(tree.get(), "Count", 10);
  QsaSetIntegerProperty(tree.get(), "DataType", static_cast<int32_t>(kQsaSigLab));
  QsaPropertyTree* colors = QsaGetOrAddSubTree(tree.get(), "Colors");
  // Seven entries against a declared 10: the entries found decide. Tabs and line ends separate
  // numbers, "3,5" reads as 3.5 and the fourth number is ignored.
  for (int i = 0; i < 7; ++i) QsaSetStringProperty(colors, ("P" + std::to_string(i)).c_str(), "1\t2\r\n3,5 9");
  QsaMeasData* ds = nullptr;
  ASSERT_EQ(QsaMeasDataFromSettings(tree.get(), &ds), kQsaOk);
  EXPECT_EQ(ds->count, 7);
  EXPECT_EQ(ds->values[2], 3.5);
  QsaMeasDataFree(ds);
  ds = nullptr;
  // One bad entry, too short or with a doubled sign, refuses the whole set.
  for (const char* broken : {"1 2", "1 +-2 3"}) {
    QsaSetStringProperty(colors, "P3", broken);
    EXPECT_EQ(QsaMeasDataFromSettings(tree.get(), &ds), kQsaAnsweredNo) << broken;
    EXPECT_EQ(ds, nullptr);
  }
  // No tree at all is not an error: the status is good and there is simply no set.
  EXPECT_EQ(QsaMeasDataFromSettings(nullptr, &ds), kQsaOk);
  EXPECT_EQ(ds, nullptr);
  // Without the subtree, "Count" alone sets the size.
  QsaRemoveProperty(tree.get(), "Colors");
  ASSERT_EQ(QsaMeasDataFromSettings(tree.get(), &ds), kQsaOk);
  EXPECT_EQ(ds->count, 10);
  QsaMeasDataFree(ds);
}

TEST(MeasSettings, SoftenChroma) {
  // Chroma here is sqrt(36 + 64) = 10, low enough to stay unchanged.
  QsaColorRec in = {{50, 6, 8}, kQsaSigLab}, out;
  QsaSoftenChroma(&in, &out);
  EXPECT_EQ(out.value[1], 6);
  EXPECT_EQ(out.value[2], 8);
  QsaColorRec strong = {{50, 30, 40}, kQsaSigLab};
  // Chroma 50 is scaled by 0.8, giving 24 and 32. Input and output may be the same record.
  QsaSoftenChroma(&strong, &strong);
  EXPECT_NEAR(strong.value[1], 24, 1e-12);
  EXPECT_NEAR(strong.value[2], 32, 1e-12);
  QsaColorRec middle = {{50, 0, 30}, kQsaSigLab};
  QsaSoftenChroma(&middle, &middle);
  // Between the two the reduction grows along a power curve: chroma 30 is scaled by about 0.938,
  // to about 28.15.
  EXPECT_NEAR(middle.value[2], 30 * (1 - 0.2 * std::pow(0.5, 1.7)), 1e-12);
}

TEST(MeasSettings, DisplayConversionOfDeviceData) {
  double black[10] = {0, 0, 0};
  QsaColorRec a, b;
  EXPECT_EQ(QsaAltDeviceConvert(kQsaSigRGB, black, kQsaSigRGB, &a), kQsaOk);
  // Device black is lifted to 150 for display, and the callback below gives the same for RGB.
  EXPECT_NEAR(a.value[0], 150, 1e-9);
  EXPECT_EQ(QsaConvertPatchCallback(kQsaSigRGB, black, kQsaSigRGB, &b), kQsaOk);
  EXPECT_NEAR(b.value[2], 150, 1e-9);
  double lab[10] = {100, 0, 0};
  EXPECT_EQ(QsaConvertPatchCallback(kQsaSigLab, lab, kQsaSigXYZ, &b), kQsaOk);
  EXPECT_NEAR(b.value[1], 100, 1e-9);
}

TEST(MeasSettings, ColoursFromSpectra) {
  Set spectral(QsaMeasDataNew(kQsaSigSpectrum, 2, 2));
  // Each patch has 36 bands, so the second starts at index 36. A reflectance of 1 throughout gives
  // L* 100, the untouched first patch L* 0.
  for (int b = 0; b < 36; ++b) spectral->values[36 + b] = 1.0;
  QsaMeasDataSetPatchName(spectral.get(), 1, "White");
  Set lab(QsaMeasDataFromSpectra(spectral.get(), nullptr, nullptr, kQsaSigLab));
  ASSERT_TRUE(lab);
  EXPECT_EQ(lab->colorSpace, kQsaSigLab);
  EXPECT_NEAR(lab->values[3], 100, 0.01);
  EXPECT_NEAR(lab->values[0], 0, 0.01);
  EXPECT_STREQ(lab->patches[1].name, "White");
  Set notSpectral(QsaMeasDataNew(kQsaSigLab, 1, 1));
  // A set that is not spectral yields no result.
  EXPECT_EQ(QsaMeasDataFromSpectra(notSpectral.get(), nullptr, nullptr, kQsaSigLab), nullptr);
}

}  // namespace
