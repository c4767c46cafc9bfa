/*
 * Checks the measurement data set through its whole life: creation, access by patch or row,
 * deleting, copying, growing, range and corner searches, and the clean-up after reading. A set
 * keeps its channel values in one flat array, patch after patch, beside an array of patch records
 * with name, sample id and flag, and these must stay in step when patches move. Count may be
 * smaller than capacity, and appending works only while there is room. Keywords, extra columns and
 * a linked emission set belong to the set and travel with a copy.
 */
#include "colorlib/measure/meas_data.h"

#include <gtest/gtest.h>

#include "framework/core/memory.h"

namespace {

using Set = QsaMeasDataPtr;

// Wraps the raw pointer in its owner at once, so a set is freed even if an assertion ends the test
// early. A row length of 0 leaves the choice to the library.
Set NewSet(icColorSpaceSignature space, int count, int rowLength = 0) {
  return Set(QsaMeasDataNew(space, count, rowLength));
}

TEST(MeasData, CreationChoosesTheRowLengthFromTheCount) {
  const struct {
    int count, rowLength, expected;
  } cases[] = {{928, 0, 38}, {1000, 0, 31}, {24, 6, 6}, {264, -1, 19}, {70, 0, 10}, {528, 0, 29}, {2, 0, 1}};
  // A positive row length is kept; zero or a negative one is replaced. Known chart sizes have
  // their own length, such as 38 for 928 and 10 for 70, and other counts use the whole part of the
  // square root: 1000 gives 31 and 2 gives 1.
  for (const auto& c : cases) EXPECT_EQ(NewSet(kQsaSigLab, c.count, c.rowLength)->rowLength, c.expected) << c.count;
  Set ds = NewSet(kQsaSigCMYK, 3);
  EXPECT_EQ(ds->channels, 4);
  EXPECT_EQ(ds->reserved, -1);
  // A new patch's flag is its index counted from 0, its sample id the same counted from 1.
  EXPECT_EQ(ds->patches[2].flag, 2);
  EXPECT_EQ(ds->patches[2].sampleId, 3);
  // Corners start at -1, meaning not yet searched.
  EXPECT_EQ(ds->corners[7], -1);
  EXPECT_EQ(QsaMeasDataCheck(ds.get()), kQsaOk);
  uint32_t notASet[40] = {3};
  EXPECT_EQ(QsaMeasDataCheck(notASet), kQsaNotADataSet);
  // A count this large is refused with null, so callers must check the result of creation.
  EXPECT_EQ(QsaMeasDataNew(kQsaSigLab, 40000, 0), nullptr);
}

TEST(MeasData, PatchAccessChecksIndexesAndChannels) {
  Set spectral = NewSet(kQsaSigSpectrum, 2);
  EXPECT_EQ(spectral->channels, 36);
  double row[36];
  for (int i = 0; i < 36; ++i) row[i] = i * 0.5;
  EXPECT_EQ(QsaMeasDataSetRow(spectral.get(), 1, row), kQsaOk);
  double out[36] = {};
  EXPECT_EQ(QsaMeasDataGetRow(spectral.get(), 1, out), kQsaOk);
  EXPECT_EQ(out[35], 17.5);
  // The patch functions work with ten values and refuse the 36 channels of a spectrum; the row
  // functions take whatever width the set has. This keeps a ten-value buffer from being overrun.
  EXPECT_EQ(QsaMeasDataGetPatch(spectral.get(), 1, out), kQsaTooManyChannels);
  // With two patches the valid indexes are 0 and 1, so the count itself is already out of range.
  EXPECT_EQ(QsaMeasDataGetRow(spectral.get(), 2, out), kQsaMissingData);
  EXPECT_EQ(QsaMeasDataGetRow(spectral.get(), -1, out), kQsaMissingData);

  Set lab = NewSet(kQsaSigLab, 2);
  double values[10] = {50, 1, 2};
  EXPECT_EQ(QsaMeasDataSetPatch(lab.get(), 0, values), kQsaOk);
  QsaColorRec color;
  EXPECT_EQ(QsaMeasDataGetPatchColor(lab.get(), 0, &color), kQsaOk);
  EXPECT_EQ(color.space, kQsaSigLab);
  EXPECT_EQ(color.value[2], 2);
  EXPECT_EQ(QsaMeasDataSetPatchName(lab.get(), 2, "x"), kQsaMissingData);
  // The set was made for two patches. Neither raising the count nor appending enlarges it; that
  // needs QsaMeasDataGrow first.
  EXPECT_EQ(QsaMeasDataSetCount(lab.get(), 3), kQsaBadArgument);
  EXPECT_EQ(QsaMeasDataAppendPatch(lab.get(), values), kQsaMissingData);
  EXPECT_EQ(QsaMeasDataGetCount(nullptr), 0);
  EXPECT_EQ(QsaMeasDataSetKeyword(nullptr, "A", "B"), kQsaBadArgument);
  EXPECT_STREQ(QsaMeasDataGetKeyword(lab.get(), "A", "none"), "none");
}

TEST(MeasData, DeletingMovesLaterPatchesWithTheirNamesAndIds) {
  Set ds = NewSet(kQsaSigGray, 3);
  for (int i = 0; i < 3; ++i) {
    double v[10] = {10.0 * i};
    QsaMeasDataSetPatch(ds.get(), i, v);
    QsaMeasDataSetPatchName(ds.get(), i, std::string(1, char('a' + i)).c_str());
  }
  ASSERT_EQ(QsaMeasDataDeletePatch(ds.get(), 0), kQsaOk);
  ASSERT_EQ(ds->count, 2);
  EXPECT_STREQ(ds->patches[0].name, "b");
  // The sample id moves with its patch and is not renumbered: b was second and keeps id 2 at index
  // 0.
  EXPECT_EQ(ds->patches[0].sampleId, 2);
  EXPECT_EQ(ds->values[1], 20);
  ASSERT_EQ(QsaMeasDataDeletePatch(ds.get(), 1), kQsaOk);
  EXPECT_STREQ(ds->patches[0].name, "b");
  EXPECT_EQ(QsaMeasDataDeletePatch(ds.get(), 1), kQsaMissingData);
  double v[10] = {77};
  ASSERT_EQ(QsaMeasDataAppendPatch(ds.get(), v), kQsaOk);
  // The slot held patch c before. Appending must not bring back its name or its id; the new id is
  // index + 1 = 2. Ids can therefore repeat, since b still has 2.
  EXPECT_EQ(ds->patches[1].name, nullptr);
  EXPECT_EQ(ds->patches[1].sampleId, 2);
  EXPECT_EQ(ds->values[1], 77);
}

TEST(MeasData, CopiesAreDeepAndGrowingKeepsEverything) {
  Set ds = NewSet(kQsaSigLab, 2, 7);
  double v[10] = {40, 5, -5};
  QsaMeasDataSetPatch(ds.get(), 1, v);
  QsaMeasDataSetPatchName(ds.get(), 1, "Second");
  // An id that differs from index + 1 shows whether the copy takes the stored id or numbers
  // afresh.
  ds->patches[1].sampleId = 99;
  QsaMeasDataSetKeyword(ds.get(), "INSTRUMENTATION", "Probe");
  double column[2] = {1.5, 2.5};
  ASSERT_EQ(QsaMeasDataAddColumn(ds.get(), "Density K", column), kQsaOk);
  ds->emission = QsaMeasDataNew(kQsaSigSpectrum, 2, 7);
  ds->info.softenChroma = 1;

  Set copy(QsaMeasDataDuplicate(ds.get()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->rowLength, 7);
  // Patch 1 starts at value 1 * 3, so index 4 is its a* channel.
  EXPECT_EQ(copy->values[4], 5);
  EXPECT_STREQ(copy->patches[1].name, "Second");
  // Different addresses with the same text prove that the name was copied. Sharing the pointer
  // would leave one set with freed memory once the other is gone.
  EXPECT_NE(copy->patches[1].name, ds->patches[1].name);
  EXPECT_EQ(copy->patches[1].sampleId, 99);
  EXPECT_STREQ(QsaMeasDataGetKeyword(copy.get(), "INSTRUMENTATION", ""), "Probe");
  ASSERT_EQ(copy->columnCount, 1);
  EXPECT_STREQ(copy->columns[0].name, "Density K");
  EXPECT_EQ(copy->columns[0].values[1], 2.5);
  ASSERT_NE(copy->emission, nullptr);
  EXPECT_NE(copy->emission, ds->emission);
  EXPECT_EQ(copy->emission->channels, 36);
  EXPECT_EQ(copy->info.softenChroma, 1u);

  // Copying into a smaller set reallocates; onto itself does nothing.
  Set small = NewSet(kQsaSigGray, 1);
  QsaMeasDataSetPatchName(small.get(), 0, "old");
  ASSERT_EQ(QsaMeasDataCopyInto(ds.get(), small.get()), kQsaOk);
  EXPECT_EQ(small->count, 2);
  EXPECT_STREQ(small->patches[1].name, "Second");
  // The source has no name for patch 0, so the target's former name must go as well and not linger
  // on the new data.
  EXPECT_EQ(small->patches[0].name, nullptr);
  EXPECT_EQ(QsaMeasDataCopyInto(ds.get(), ds.get()), kQsaOk);
  EXPECT_EQ(QsaMeasDataCopyInto(nullptr, ds.get()), kQsaMissingData);
  // Attributes belong to patches by index, so sets of 2 and 3 patches cannot be matched.
  EXPECT_EQ(QsaMeasDataCopyAttributes(ds.get(), NewSet(kQsaSigLab, 3).get()), kQsaMissingData);

  // The argument is the number of patches to add, not the new size: 2 + 3 = 5. Count stays at 2,
  // and the spare slots already carry their ids.
  ASSERT_EQ(QsaMeasDataGrow(ds.get(), 3), kQsaOk);
  EXPECT_EQ(ds->capacity, 5);
  EXPECT_EQ(ds->count, 2);
  EXPECT_STREQ(ds->patches[1].name, "Second");
  EXPECT_EQ(ds->columns[0].values[1], 2.5);
  EXPECT_EQ(ds->patches[4].sampleId, 5);
  ASSERT_EQ(QsaMeasDataAppendPatch(ds.get(), v), kQsaOk);
  // The appended patch has index 2, so its second channel is value 2 * 3 + 1 = 7.
  EXPECT_EQ(ds->values[7], 5);
}

TEST(MeasData, RangeAndEmission) {
  Set ds = NewSet(kQsaSigRGB, 3);
  double a[10] = {10, 200, 30}, b[10] = {50, 20, 30};
  QsaMeasDataSetPatch(ds.get(), 0, a);
  QsaMeasDataSetPatch(ds.get(), 1, b);
  double min[10], max[10];
  ASSERT_EQ(QsaMeasDataGetRange(ds.get(), min, max), kQsaOk);
  // The third patch was never set and is all zero, yet it counts, so the minimum is 0 and not 10.
  EXPECT_EQ(min[0], 0);
  EXPECT_EQ(max[0], 50);
  EXPECT_EQ(max[1], 200);
  EXPECT_EQ(QsaMeasDataGetRange(NewSet(kQsaSigRGB, 0).get(), min, max), kQsaMissingData);

  Set spectral = NewSet(kQsaSigSpectrum, 1);
  EXPECT_FALSE(QsaMeasDataIsEmission(spectral.get()));
  QsaMeasDataSetKeyword(spectral.get(), "ILLUMINATION_NAME", "EMISSION");
  EXPECT_TRUE(QsaMeasDataIsEmission(spectral.get()));
  QsaMeasDataSetKeyword(ds.get(), "ILLUMINATION_NAME", "Emission");
  EXPECT_FALSE(QsaMeasDataIsEmission(ds.get()));

  spectral->emission = QsaMeasDataNew(kQsaSigSpectrum, 2, 0);
  // Emission sets can be chained. Glow is stored two links down, so the search has to follow the
  // chain beyond the first emission set; a name found nowhere gives false.
  spectral->emission->emission = QsaMeasDataNew(kQsaSigSpectrum, 1, 0);
  QsaMeasDataSetPatchName(spectral->emission->emission, 0, "Glow");
  spectral->emission->emission->values[3] = 4.5;
  double row[36] = {};
  EXPECT_TRUE(QsaMeasDataFindInEmission(spectral.get(), "Glow", row));
  EXPECT_EQ(row[3], 4.5);
  EXPECT_FALSE(QsaMeasDataFindInEmission(spectral.get(), "Dark", row));
}

TEST(MeasData, CornerPatches) {
  Set same = NewSet(kQsaSigLab, 4);
  for (int i = 0; i < 4; ++i) {
    double v[10] = {50, 10, 10};
    QsaMeasDataSetPatch(same.get(), i, v);
  }
  ASSERT_EQ(QsaMeasDataFindCornerPatches(same.get()), kQsaOk);
  // With identical patches no candidate beats the first, so index 0 takes every corner.
  for (int c = 0; c < kQsaCornerCount; ++c) EXPECT_EQ(same->corners[c], 0);

  Set rgb = NewSet(kQsaSigRGB, 8);
  const double colors[8][3] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                               {0, 255, 255}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
  for (int i = 0; i < 8; ++i) {
    double v[10] = {colors[i][0], colors[i][1], colors[i][2]};
    QsaMeasDataSetPatch(rgb.get(), i, v);
  }
  // The corner order is black, white, red, green, blue, cyan, magenta, yellow, while the patches
  // above have white last, hence the 7 in second place.
  const int expected[kQsaCornerCount] = {0, 7, 1, 2, 3, 4, 5, 6};
  // No search was started for this set: asking for a corner triggers it when needed.
  for (int c = 0; c < kQsaCornerCount; ++c) EXPECT_EQ(QsaMeasDataGetCornerIndex(rgb.get(), c), expected[c]) << c;
  double white[10];
  ASSERT_EQ(QsaMeasDataGetCornerPatch(rgb.get(), kQsaCornerWhite, white), kQsaOk);
  EXPECT_EQ(white[2], 255);
  EXPECT_EQ(QsaMeasDataGetCornerIndex(nullptr, 0), -1);
}

// A chart's paper against a light tint that is lighter in one channel (or,
// in Lab, in the length of its XYZ): the white corner is the paper.
TEST(MeasData, WhiteCornerIsTheLightestNearNeutralPatch) {
  struct Case {
    icColorSpaceSignature space;
    double tint[3], paper[3];
  } cases[] = {
      {kQsaSigLab, {95.7, -2.1, -18.0}, {96.5, -0.4, 1.2}},  // a light blue against the paper
      {kQsaSigLab, {97.0, -6.0, 2.0}, {96.0, 0.3, 0.8}},     // a lighter pale green
      {kQsaSigRGB, {236, 244, 255}, {246, 245, 242}},        // the same blue as a scanner reads it
      {kQsaSigRGB, {255, 255, 228}, {250, 251, 249}},        // a pale yellow
  };
  for (const Case& c : cases) {
    Set set = NewSet(c.space, 3);
    double grey[10] = {50, 0, 0}, tint[10] = {c.tint[0], c.tint[1], c.tint[2]},
           paper[10] = {c.paper[0], c.paper[1], c.paper[2]};
    // A neutral in Lab has zero a* and b*, but in RGB it needs three equal channels.
    if (c.space == kQsaSigRGB) grey[1] = grey[2] = 50;
    QsaMeasDataSetPatch(set.get(), 0, grey);
    QsaMeasDataSetPatch(set.get(), 1, tint);
    QsaMeasDataSetPatch(set.get(), 2, paper);
    ASSERT_EQ(QsaMeasDataFindCornerPatches(set.get()), kQsaOk);
    // The paper comes after the tint, so a search that stops at the first light patch would return
    // 1. In the pale green case the tint even has the higher L*, 97 against 96, and still must
    // lose to the more neutral paper.
    EXPECT_EQ(QsaMeasDataGetCornerIndex(set.get(), kQsaCornerWhite), 2) << c.tint[0] << " " << c.tint[2];
    EXPECT_EQ(QsaMeasDataGetCornerIndex(set.get(), kQsaCornerBlack), 0);
  }
}

TEST(MeasData, NormalisingAfterReading) {
  Set cmy = NewSet(kQsaSigCMYK, 2);
  double a[10] = {10, 20, 30, 0};
  QsaMeasDataSetPatch(cmy.get(), 1, a);
  QsaMeasDataSetPatchName(cmy.get(), 1, "kept");
  // The black channel is zero in both patches and is dropped, even though CMYK was asked for.
  ASSERT_EQ(QsaMeasDataNormalise(cmy.get(), kQsaSigCMYK), kQsaOk);
  EXPECT_EQ(cmy->colorSpace, kQsaSigCMY);
  EXPECT_EQ(cmy->channels, 3);
  // With three channels left, patch 1 starts at value 3 and its yellow is value 5. The values were
  // packed together, not just relabelled.
  EXPECT_EQ(cmy->values[5], 30);
  EXPECT_STREQ(cmy->patches[1].name, "kept");

  Set gray = NewSet(kQsaSigCMYK, 2);
  double k[10] = {0, 0, 0, 60};
  QsaMeasDataSetPatch(gray.get(), 1, k);
  // The reverse case: only black is used, so the set shrinks to one channel and patch 1 holds its
  // 60 at index 1. A wanted space of 0 asks for no conversion.
  ASSERT_EQ(QsaMeasDataNormalise(gray.get(), 0), kQsaOk);
  EXPECT_EQ(gray->colorSpace, kQsaSigGray);
  EXPECT_EQ(gray->values[1], 60);

  Set full = NewSet(kQsaSigCMYK, 1);
  double all[10] = {10, 10, 10, 10};
  QsaMeasDataSetPatch(full.get(), 0, all);
  // All four inks are in use, so nothing can be dropped, and this path offers no conversion from
  // CMYK to RGB.
  EXPECT_EQ(QsaMeasDataNormalise(full.get(), kQsaSigRGB), kQsaNoConversion);
  EXPECT_EQ(QsaMeasDataNormalise(full.get(), kQsaSigCMYK), kQsaOk);

  Set lab = NewSet(kQsaSigLab, 330, 22);
  double white[10] = {100, 0, 0};
  QsaMeasDataSetPatch(lab.get(), 0, white);
  // A set of 330 patches in rows of 22 is cut to 288, and the capacity shrinks with it. The
  // conversion to the wanted space happens in the same call.
  ASSERT_EQ(QsaMeasDataNormalise(lab.get(), kQsaSigXYZ), kQsaOk);
  EXPECT_EQ(lab->count, 288);
  EXPECT_EQ(lab->capacity, 288);
  EXPECT_EQ(lab->colorSpace, kQsaSigXYZ);
  EXPECT_NEAR(lab->values[1], 100, 1e-6);
  // L* 100 is the D50 white, with Y on a scale to 100 and X at 96.42.
  EXPECT_NEAR(lab->values[0], 96.42, 1e-2);

  EXPECT_EQ(QsaDropBlackProc(kQsaSigRGB, a, kQsaSigCMY, nullptr), kQsaBadArgument);
  EXPECT_EQ(QsaBlackOnlyProc(kQsaSigCMYK, a, kQsaSigCMY, nullptr), kQsaBadArgument);
}

TEST(MeasData, ConversionFailureLeavesTheSetUnchanged) {
  Set ds = NewSet(kQsaSigLab, 2);
  double v[10] = {50, 0, 0};
  QsaMeasDataSetPatch(ds.get(), 0, v);
  EXPECT_EQ(QsaMeasDataConvertWith(ds.get(), kQsaSigStatus, nullptr), kQsaNoConversion);
  EXPECT_EQ(ds->colorSpace, kQsaSigLab);
  EXPECT_EQ(ds->values[0], 50);
  // This only changes the label: the 50 that was L* now counts as red. Converting the values is
  // the task of QsaMeasDataConvertWith.
  ASSERT_EQ(QsaMeasDataSetColorSpace(ds.get(), kQsaSigRGB), kQsaOk);
  EXPECT_EQ(ds->colorSpace, kQsaSigRGB);
  EXPECT_EQ(ds->values[0], 50);
}

}  // namespace
