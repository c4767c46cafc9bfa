/*
 * Checks gamut mapping applied to a whole measurement set in place. A transformation is either
 * passed in or built from a type with a black and a white point; points not given are taken from
 * the set's own darkest and lightest patches. Patches are mapped in the set's own colour space, a
 * transformation that reports its range also writes the patch flags, and chroma is softened if the
 * set asks for it. Expected results are worked out by hand or by a second conversion.
 */
#include "colorlib/measure/meas_gamut_mapping.h"

#include <gtest/gtest.h>

#include <vector>

#include "colorlib/measure/tests/test_support.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

// A set of the given space holding the patches in order.
Set MakeSet(icColorSpaceSignature space, const std::vector<std::vector<double>>& patches) {
  // Unused channels stay zero, because the patch functions take ten values whatever the space.
  Set ds(QsaMeasDataNew(space, static_cast<int>(patches.size()), 1));
  for (size_t i = 0; i < patches.size(); ++i) {
    double values[10] = {};
    for (size_t c = 0; c < patches[i].size(); ++c) values[c] = patches[i][c];
    QsaMeasDataSetPatch(ds.get(), static_cast<int>(i), values);
  }
  return ds;
}

// Returns the first three channels, so it suits the Lab and XYZ sets used here.
std::vector<double> Patch(const QsaMeasData* ds, int index) {
  double values[10] = {};
  QsaMeasDataGetPatch(ds, index, values);
  return {values[0], values[1], values[2]};
}

// The length of the expected list sets how many channels are compared. A tolerance of 0 demands
// exact equality.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
  for (size_t c = 0; c < expected.size(); ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

const std::vector<double> kD50(QsaD50White, QsaD50White + 3);
const std::vector<double> kPaper = {90, 95, 80};

}  // namespace

TEST(MeasGamutMapping, EveryPatchIsTransformedInItsOwnSpace) {
  Set ds = MakeSet(kQsaSigXYZ, {kPaper, {45, 47.5, 40}});
  const double white[10] = {90, 95, 80};
  std::unique_ptr<gamutTransformation> relative(
      QsaCreateGamutTransformation(kQsaGamutRelative, kQsaSigXYZ, nullptr, white, false));
  ASSERT_EQ(QsaMeasDataApplyTransformation(ds.get(), relative.get()), kQsaOk);
  ExpectNear(Patch(ds.get(), 0), kD50, 1e-9);
  // Relative mapping scales each channel by D50 over the white: 45 * 96.42 / 90 = 48.21, 47.5 *
  // 100 / 95 = 50 and 40 * 82.49 / 80 = 41.245.
  ExpectNear(Patch(ds.get(), 1), {48.21, 50, 41.245}, 1e-9);
  // A transformation that does not report its range leaves the flags.
  EXPECT_EQ(ds->patches[1].flag, 1);

  // A missing set counts as nothing to do and succeeds, while a missing transformation is an
  // error.
  EXPECT_EQ(QsaMeasDataApplyTransformation(nullptr, relative.get()), kQsaOk);
  EXPECT_EQ(QsaMeasDataApplyTransformation(ds.get(), nullptr), kQsaBadArgument);
  Set spectral(QsaMeasDataNew(kQsaSigSpectrum, 1, 1));
  EXPECT_EQ(QsaMeasDataApplyTransformation(spectral.get(), relative.get()), kQsaTooManyChannels);
}

TEST(MeasGamutMapping, OutOfRangePatchesAreFlagged) {
  // Paper-grey rendering from a medium black of L* 20: a patch darker than
  // that black leaves the range, the others are marked as inside.
  Set ds = MakeSet(kQsaSigLab, {{5, 0, 0}, {50, 0, 0}, {95, 0, 0}});
  const double black[10] = {20, 0, 0}, white[10] = {95, 0, 0};
  ASSERT_EQ(QsaMeasDataApplyGamutMapping(ds.get(), kQsaGamutPaperGreyTS5, kQsaSigLab, black, white, false), kQsaOk);
  // Flags start as the patch index. After this mapping -1 means out of range and 0 inside, so the
  // 1 and 2 of the later patches are overwritten.
  EXPECT_EQ(ds->patches[0].flag, -1);
  EXPECT_EQ(ds->patches[1].flag, 0);
  EXPECT_EQ(ds->patches[2].flag, 0);
  EXPECT_NEAR(ds->values[2 * 3], 100, 1e-6);  // the medium white becomes the D50 white
}

TEST(MeasGamutMapping, MissingPointsAreTheSetsCornerPatches) {
  // White scaling with the set's own white; the points may be given in
  // another space than the set's.
  Set byCorners = MakeSet(kQsaSigXYZ, {{2, 2, 2}, kPaper, {30, 31, 25}});
  // With both points null there is nothing to convert, so the space of the points can be 0. The
  // paper in the middle is the lightest patch and becomes the white.
  ASSERT_EQ(QsaMeasDataApplyGamutMapping(byCorners.get(), kQsaGamutRelative, 0, nullptr, nullptr, false), kQsaOk);
  ExpectNear(Patch(byCorners.get(), 1), kD50, 1e-9);

  Set byPoint = MakeSet(kQsaSigXYZ, {{2, 2, 2}, kPaper, {30, 31, 25}});
  const double paper[10] = {90, 95, 80};
  QsaColorRec paperLab = {};
  ASSERT_EQ(QsaColorConvert(kQsaSigXYZ, paper, kQsaSigLab, &paperLab), kQsaOk);
  // The same white given in Lab is converted to the set's XYZ first, so both ways must agree for
  // each patch.
  ASSERT_EQ(QsaMeasDataApplyGamutMapping(byPoint.get(), kQsaGamutRelative, kQsaSigLab, nullptr, paperLab.value, false),
            kQsaOk);
  for (int i = 0; i < 3; ++i) ExpectNear(Patch(byPoint.get(), i), Patch(byCorners.get(), i), 1e-9);

  // Black-point scaling takes the darkest patch as the black: it maps to zero.
  Set scaled = MakeSet(kQsaSigXYZ, {{2, 2, 2}, kPaper});
  ASSERT_EQ(QsaMeasDataApplyGamutMapping(scaled.get(), kQsaGamutBlackPointScaling, 0, nullptr, nullptr, false), kQsaOk);
  ExpectNear(Patch(scaled.get(), 0), {0, 0, 0}, 1e-9);
}

TEST(MeasGamutMapping, FailuresAndNothingToDo) {
  Set ds = MakeSet(kQsaSigLab, {{50, 10, 10}});
  const double point[10] = {1, 2, 3};
  EXPECT_EQ(QsaMeasDataApplyGamutMapping(ds.get(), 3, 0, nullptr, nullptr, false), kQsaBadArgument);  // no such type
  // The black point is given in a space that has no conversion to Lab. This fails before any patch
  // is changed, as the exact comparison below shows.
  EXPECT_EQ(QsaMeasDataApplyGamutMapping(ds.get(), kQsaGamutRelative, kQsaSigStatus, point, nullptr, false),
            kQsaNoConversion);
  ExpectNear(Patch(ds.get(), 0), {50, 10, 10}, 0);
  // An empty set has no corner patches to take the points from, yet the call succeeds because
  // there is nothing to map.
  Set empty(QsaMeasDataNew(kQsaSigLab, 0, 1));
  EXPECT_EQ(QsaMeasDataApplyGamutMapping(empty.get(), kQsaGamutRelative, 0, nullptr, nullptr, false), kQsaOk);
  EXPECT_EQ(QsaMeasDataApplyGamutMapping(nullptr, kQsaGamutRelative, 0, nullptr, nullptr, false), kQsaOk);
}

TEST(MeasGamutMapping, ChromaIsSoftenedInLabWhenTheSetAsksForIt) {
  Set lab = MakeSet(kQsaSigLab, {{50, 30, 40}, {50, 6, 8}});
  lab->info.softenChroma = 1;
  // The identity moves nothing, so any change in the patches comes from the softening alone.
  std::unique_ptr<gamutTransformation> identity(
      gamutTransformation::Create(kQsaGamutIdentity, nullptr, nullptr, false));
  ASSERT_EQ(QsaMeasDataApplyTransformation(lab.get(), identity.get()), kQsaOk);
  // The chroma of 30, 40 is 50 and drops to 40, the length of 24, 32. Hue and L* stay. The second
  // patch has a chroma of 10 and is left as it is.
  ExpectNear(Patch(lab.get(), 0), {50, 24, 32}, 1e-9);
  ExpectNear(Patch(lab.get(), 1), {50, 6, 8}, 1e-9);

  // An XYZ set is softened as Lab and stays XYZ.
  QsaColorRec xyz = {}, expected = {};
  const double strong[10] = {50, 30, 40}, softened[10] = {50, 24, 32};
  ASSERT_EQ(QsaColorConvert(kQsaSigLab, strong, kQsaSigXYZ, &xyz), kQsaOk);
  ASSERT_EQ(QsaColorConvert(kQsaSigLab, softened, kQsaSigXYZ, &expected), kQsaOk);
  // The strong colour from above in XYZ. The result must equal the softened Lab colour converted
  // to XYZ, which shows that the softening worked on Lab values.
  Set tristimulus = MakeSet(kQsaSigXYZ, {{xyz.value[0], xyz.value[1], xyz.value[2]}});
  tristimulus->info.softenChroma = 1;
  ASSERT_EQ(QsaMeasDataApplyTransformation(tristimulus.get(), identity.get()), kQsaOk);
  ExpectNear(Patch(tristimulus.get(), 0), {expected.value[0], expected.value[1], expected.value[2]}, 1e-9);
}
