// The engine's data set and its description block.
#include <gtest/gtest.h>

#include <cstring>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/api/engine_data_set.h"

namespace {

using Set = TsmMeasDataPtr;

TEST(TsmMeasData, StartsWithItsDefaults) {
  Set set(TsmNewMeasData(kQsaSigLab, 288, 0));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->base.kind, kQsaMeasDataKind);
  EXPECT_EQ(set->base.rowLength, 22);
  for (int16_t corner : set->base.corners) EXPECT_EQ(corner, -1);
  // The flag starts as the patch's index from 0, the sample id as its number from 1.
  EXPECT_EQ(set->base.patches[5].flag, 5);
  EXPECT_EQ(set->base.patches[5].sampleId, 6);
  EXPECT_EQ(set->info.weight, 30.0);
  EXPECT_EQ(set->info.factor, 0.75);
  EXPECT_EQ(set->info.groupAOn, 0);
  int16_t flag = 0;
  // Index 287 is the last of 288 patches; the count itself and -1 are answered with
  // kQsaMissingData.
  EXPECT_EQ(TsmGetPatchFlag(set.get(), 287, &flag), kQsaOk);
  EXPECT_EQ(flag, 287);
  EXPECT_EQ(TsmGetPatchFlag(set.get(), 288, &flag), kQsaMissingData);
  EXPECT_EQ(TsmGetPatchFlag(set.get(), -1, &flag), kQsaMissingData);
}

TEST(TsmMeasData, ChartParametersFollowTheChartType) {
  struct Case {
    int32_t chartType;
    double a1to4[4];
  } cases[] = {{4, {80, 130, 1.0, -0.1}}, {22, {10, 130, 1.0, 0.15}}, {23, {20, 80, 1.0, 0}}, {7, {50, 80, 1.0, -0.1}}};
  // One set serves all cases, so each call must overwrite what the chart type before it left
  // behind.
  Set set(TsmNewMeasData(kQsaSigLab, 4, 0));
  for (const Case& c : cases) {
    // Raised before each call so that the 0 checked at the end of the loop proves that setting
    // chart parameters clears it.
    TsmSetSelectionFlag(set.get(), 1);
    ASSERT_EQ(TsmSetChartParameters(set.get(), 3, true, false, c.chartType), kQsaOk);
    EXPECT_EQ(set->info.kind, 3);
    EXPECT_EQ(set->info.groupAOn, 1);
    EXPECT_EQ(set->info.groupBOn, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(set->info.groupA1to4[i], c.a1to4[i]) << c.chartType;
    EXPECT_EQ(set->info.groupA5to7[1], 76);
    EXPECT_EQ(set->info.groupA8to10[2], 30);
    EXPECT_EQ(TsmGetSelectionFlag(set.get()), 0);
  }
  ASSERT_EQ(TsmSetChartParameters(set.get(), 1, true, true, 4), kQsaOk);
  EXPECT_EQ(set->info.groupB1to5[1], 255);
  EXPECT_EQ(set->info.groupB1to5[4], 0.2);
  // Chart type 4 with group A alone gave -0.1 here in the loop above.
  EXPECT_EQ(set->info.groupA1to4[3], 0);  // group B clears group A's fourth value
  EXPECT_EQ(TsmSetChartParameters(nullptr, 1, true, true, 4), kQsaBadArgument);
}

TEST(TsmMeasData, ConvertingKeepsNamesAndKeywords) {
  Set set(TsmNewMeasData(kQsaSigLab, 2, 0));
  // Lab 100, 0, 0 is the reference white itself, so its XYZ must be the D50 white whatever the
  // rest of the conversion does.
  const double white[3] = {100, 0, 0};
  QsaMeasDataSetPatch(&set->base, 1, white);
  QsaMeasDataSetPatchName(&set->base, 1, "paper");
  QsaMeasDataSetKeyword(&set->base, "ORIGINATOR", "test");
  ASSERT_EQ(QsaConvertDataSet(set.get(), kQsaSigXYZ, nullptr), kQsaOk);
  double xyz[10];
  QsaMeasDataGetPatch(&set->base, 1, xyz);
  EXPECT_NEAR(xyz[0], 96.42, 0.01);  // the D50 white
  EXPECT_NEAR(xyz[1], 100.0, 0.01);
  EXPECT_NEAR(xyz[2], 82.49, 0.01);
  EXPECT_STREQ(set->base.patches[1].name, "paper");
  EXPECT_STREQ(QsaMeasDataGetKeyword(&set->base, "ORIGINATOR", ""), "test");
  EXPECT_EQ(set->info.weight, 30.0);
  EXPECT_EQ(QsaConvertDataSet(nullptr, kQsaSigXYZ, nullptr), kQsaBadArgument);

  // The argument is the number of patches to add, not the new total: 2 + 3 = 5. Patches already
  // there keep their index and values.
  ASSERT_EQ(QsaGrowDataSet(set.get(), 3), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetCount(&set->base), 5);
  QsaMeasDataGetPatch(&set->base, 1, xyz);
  EXPECT_NEAR(xyz[1], 100.0, 0.01);
}

TEST(TsmMeasData, InfoBlocksCopyWholeAndDefaultForNoSet) {
  Set set(TsmNewMeasData(kQsaSigLab, 2, 0));
  const double black[3] = {3, 1, -1}, white[3] = {97, 0, 2};
  ASSERT_EQ(TsmSetDataSetColors(set.get(), black, white), kQsaOk);
  TsmDataSetInfo copy;
  QsaGetDataSetInfo(&copy, set.get());
  EXPECT_EQ(copy.black.value[0], 3);
  EXPECT_EQ(copy.white.value[2], 2);
  TsmDataSetInfo second;
  QsaCopyDataSetInfo(&second, &copy);
  // Compares every byte, padding included, so the copy has to be made as one block; copying member
  // by member could fail here.
  EXPECT_EQ(std::memcmp(&second, &copy, sizeof copy), 0);
  // The target still holds the colours read above. Without a set it must be overwritten with Lab
  // zeros and a weight of 0, not the 30 of a new set.
  QsaGetDataSetInfo(&copy, nullptr);
  EXPECT_EQ(copy.black.space, uint32_t(kQsaSigLab));
  EXPECT_EQ(copy.white.value[0], 0);
  EXPECT_EQ(copy.weight, 0);
}

}  // namespace

namespace {

TEST(TsmMeasData, SortsPatchesByOneChannelWithTheirRecords) {
  Set set(TsmNewMeasData(kQsaSigLab, 4, 0));
  const double ls[4] = {70, 10, 50, 30};
  for (int i = 0; i < 4; ++i) {
    const double lab[3] = {ls[i], double(i), 0};
    QsaMeasDataSetPatch(&set->base, i, lab);
  }
  QsaMeasDataSetPatchName(&set->base, 0, "light");
  int32_t channel = 0;
  // Both bounds are inclusive, so 0 and 3 cover all four patches. The last argument reaches the
  // compare function and picks the channel, here L*.
  QsaQuickSort(0, 3, TsmComparePatches, TsmExchangePatches, set.get(), &channel);
  const double sorted[4] = {10, 30, 50, 70};
  for (int i = 0; i < 4; ++i) {
    double lab[10];
    QsaMeasDataGetPatch(&set->base, i, lab);
    EXPECT_EQ(lab[0], sorted[i]);
  }
  EXPECT_STREQ(set->base.patches[3].name, "light");  // the record moved with its values
  // The flag was the patch's index before sorting, so 0 at position 3 identifies the patch that
  // began first, with L* 70.
  EXPECT_EQ(set->base.patches[3].flag, 0);
  // A negative channel makes any two patches equal, even these with L* 10 and 70.
  int32_t none = -1;
  EXPECT_EQ(TsmComparePatches(0, 3, set.get(), &none), 0);
  EXPECT_EQ(TsmComparePatches(2, 2, set.get(), &channel), 0);
  // The lower value comes first: 10 against 70 gives -1, which is what makes the sort ascending.
  EXPECT_EQ(TsmComparePatches(0, 3, set.get(), &channel), -1);

  // Patches of a spectral set compare as equal even for a valid channel, so such a set is not
  // ordered by this function.
  Set wide(TsmNewMeasData(kQsaSigSpectrum, 2, 0));
  EXPECT_EQ(TsmComparePatches(0, 1, wide.get(), &channel), 0);
}

}  // namespace
