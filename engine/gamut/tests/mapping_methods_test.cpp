// The default, ChromaPlus, CIECAM02-space and minimum delta E mappings and
// their creation through the engine's registry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_convert.h"
#include "engine/api/gamut_registry.h"
#include "engine/api/tsmcore.h"
#include "engine/gamut/ciecam_mapping.h"
#include "engine/gamut/mapping_methods.h"
#include "engine/gamut/tests/gamut_test_sets.h"

namespace {

QsaColorRec Lab(double L, double a, double b) { return TsmColourRecord(kQsaSigLab, L, a, b); }

// Length of the a, b part, so the argument has to be in Lab for the result to be a chroma.
double Chroma(const QsaColorRec& c) { return std::hypot(c.value[1], c.value[2]); }

// Googletest builds a new fixture for each test, so a test gets its own gamut set and the
// destructor frees it afterwards.
struct Gamut : ::testing::Test {
  QsaMeasData* gamut = TestGamut();
  ~Gamut() override { QsaMeasDataFree(gamut); }
};

TEST_F(Gamut, ChromaPlusStrictnessAndTolerance) {
  TChromaPlusGamutMapping given, absent;
  given.SetParameter("LightnessStrictness", "1.0");
  given.SetColorimetricData(gamut);
  absent.SetColorimetricData(gamut);
  ASSERT_EQ(given.Prepare(), kQsaOk);
  // The given strictness of 1.0 is scaled by 0.6 during preparation.
  EXPECT_DOUBLE_EQ(given.LightnessStrictness(), 0.6);
  // Prepared twice on purpose: without the parameter the factor builds up from one call to the
  // next, 0.6 and then 0.6 * 0.6 = 0.36.
  absent.Prepare();
  ASSERT_EQ(absent.Prepare(), kQsaOk);
  EXPECT_DOUBLE_EQ(absent.LightnessStrictness(), 0.36);
  // A tolerance of zero is not taken as it stands; the mapping works with 0.01 instead, as checked
  // below. The new parameter is followed by another Prepare before it is used.
  given.SetParameter("MappingTolerance", "0");
  given.Prepare();
  QsaColorRec out = Lab(0, 0, 0), copy{};
  // Chroma 5 at mid lightness lies well inside the gamut, so the mapping has to hand the colour
  // back unchanged to within 1e-6.
  const QsaColorRec inside = Lab(50, 3, 4);
  ASSERT_EQ(given.MapColor(inside, &out, &copy), kQsaOk);
  EXPECT_DOUBLE_EQ(given.MappingTolerance(), 0.01);
  EXPECT_EQ(copy.value[1], 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(out.value[i], inside.value[i], 1e-6);
  // Value 9 of the result carries the mark for a strong change: 0 here, -2 in the next test.
  EXPECT_EQ(out.value[9], 0.0);
}

TEST_F(Gamut, ChromaPlusMarksStrongChanges) {
  TChromaPlusGamutMapping mapping;
  mapping.SetColorimetricData(gamut);
  ASSERT_EQ(mapping.Prepare(), kQsaOk);
  QsaColorRec out = Lab(0, 0, 0);
  ASSERT_EQ(mapping.MapColor(Lab(60, 110, 70), &out, nullptr), kQsaOk);  // C* 130
  EXPECT_EQ(out.value[9], -2.0);
  EXPECT_LT(Chroma(out), 100);
  // Dark colour of hue 150: chroma scaled by 0.65 L / 45 + 0.35, L and hue kept.
  const double L = 20, h = 150 * kQsaPi / 180;
  const QsaColorRec dark = Lab(L, 80 * std::cos(h), 80 * std::sin(h));
  ASSERT_EQ(mapping.MapColor(dark, &out, nullptr), kQsaOk);
  // For L = 20 the factor is 0.65 * 20 / 45 + 0.35 = 0.639, which brings the chroma from 80 down
  // to about 51. Scaling a and b by the same factor is what keeps the hue.
  const double k = 0.65 * L / 45 + 0.35;
  EXPECT_NEAR(out.value[0], L, 1e-6);
  EXPECT_NEAR(out.value[1], dark.value[1] * k, 1e-6);
  EXPECT_NEAR(out.value[2], dark.value[2] * k, 1e-6);
  EXPECT_EQ(out.value[9], -2.0);
  // An ordinary out-of-gamut colour comes within the tolerance of the gamut.
  ASSERT_EQ(mapping.MapColor(Lab(60, 70, 20), &out, nullptr), kQsaOk);
  // Chroma falls from about 73, but the change is not strong enough to be marked.
  EXPECT_EQ(out.value[9], 0.0);
  EXPECT_LT(Chroma(out), Chroma(Lab(60, 70, 20)));
}

TEST_F(Gamut, ChromaPlusHueInterpolationWrapsRound) {
  TChromaPlusGamutMapping mapping;
  mapping.SetColorimetricData(gamut);
  ASSERT_EQ(mapping.Prepare(), kQsaOk);
  double near0[3], near360[3];
  ASSERT_EQ(mapping.InterpolateOnHull(0.0, near0), kQsaOk);
  // Hues just above 0 and just below 360 are neighbours, so lightness and chroma must agree across
  // the seam.
  ASSERT_EQ(mapping.InterpolateOnHull(359.999999, near360), kQsaOk);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(near0[i], near360[i], 1e-3);
  QsaColorRec red = Lab(50, 60, 40);
  // In LCh the third value is the hue. Asked for the hue of a gamut corner, the interpolation must
  // return that corner itself: L 50 and chroma sqrt(60 * 60 + 40 * 40) = 72.1.
  red.ConvertTo(kQsaSigLCh);
  double at[3];
  ASSERT_EQ(mapping.InterpolateOnHull(red.value[2], at), kQsaOk);
  EXPECT_NEAR(at[0], 50, 1e-6);
  EXPECT_NEAR(at[1], red.value[1], 1e-6);
}

// Failures of the preparation reach the caller.
TEST_F(Gamut, PreparationReportsFailures) {
  // The set has patches, so it is not refused for being empty; its space is what the preparation
  // cannot convert from. The exact error is left open, as only kQsaOk is ruled out.
  QsaMeasData* unconvertible = QsaMeasDataNew(kQsaSigStatus, 4, 0);
  TChromaPlusGamutMapping chroma;
  TDefaultGamutMapping plain;
  chroma.SetColorimetricData(unconvertible);
  plain.SetColorimetricData(unconvertible);
  EXPECT_NE(chroma.Prepare(), kQsaOk);
  EXPECT_NE(plain.Prepare(), kQsaOk);
  QsaMeasDataFree(unconvertible);
}

// The same calculation run twice gives the same colours.
TEST_F(Gamut, EveryMethodMapsIntoTheGamutTheSameWayTwice) {
  const QsaColorRec colours[] = {Lab(60, 90, 70), Lab(20, -70, -70), Lab(97, 10, 80), Lab(50, 5, 5)};
  // Takes over the mapping and releases it at the end. The result holds three values per colour,
  // so colour i starts at index 3 * i.
  auto run = [&](auto* mapping) {
    std::vector<double> values;
    mapping->SetColorimetricData(gamut);
    EXPECT_EQ(mapping->Prepare(), kQsaOk);
    for (const QsaColorRec& c : colours) {
      QsaColorRec out = c;
      EXPECT_EQ(mapping->MapColor(c, &out, nullptr), kQsaOk);
      values.insert(values.end(), out.value, out.value + 3);
    }
    mapping->Release();
    return values;
  };
  auto check = [&](auto make) {
    // The two runs use separate objects and the values are compared exactly, with no tolerance, so
    // even a difference in the last bit fails.
    std::vector<double> first = run(make()), second = run(make());
    EXPECT_EQ(first, second);
    EXPECT_LT(std::hypot(first[1], first[2]), Chroma(colours[0]));
    // Index 9 is the L of the fourth colour, Lab 50, 5, 5.
    EXPECT_NEAR(first[9], 50, 1.0);  // inside: (nearly) kept
  };
  check([] { return new TDefaultGamutMapping; });
  check([] { return new TDefaultGamutMappingInCIECAM; });
  check([] { return new TMinDeltaEMapping; });
  check([] { return new TChromaPlusGamutMapping; });
  check([] { return new TCIECAMGamutMapping; });
}

// Copies the name into a string, so the list does not depend on how long the caller's text lives.
// Returning 0 lets the enumeration go on to the next method.
int16_t Collect(void* user, const char* name, const char*) {
  static_cast<std::vector<std::string>*>(user)->push_back(name);
  return 0;
}

TEST_F(Gamut, RegisteredMethodsCreateWorkingMappings) {
  TsmRegisterGamutMappings();
  std::vector<std::string> names;
  TSMEnumGamutMappingMethods(Collect, &names);
  ASSERT_GE(names.size(), 3u);
  for (const std::string& name : names) {
    // The caller owns the created mapping and gives it back with Release.
    TGamutMapping* mapping = TsmCreateGamutMapping(name.c_str());
    ASSERT_NE(mapping, nullptr) << name;
    EXPECT_TRUE(mapping->CanMapColors()) << name;
    mapping->SetColorimetricData(gamut);
    ASSERT_EQ(mapping->Prepare(), kQsaOk) << name;
    const QsaColorRec far = Lab(60, 90, 70);
    QsaColorRec out = far;
    ASSERT_EQ(mapping->MapColor(far, &out, nullptr), kQsaOk) << name;
    // The starting chroma is about 114. The margin of 10 asks for a real move towards the gamut
    // and not just a rounding difference.
    EXPECT_LT(Chroma(out), Chroma(far) - 10) << name;
    mapping->Release();
  }
}

// The CIECAM02 method builds the device corner set from its device data.
TEST(MappingPrimaries, CiecamPreparationBuildsTheCornerSet) {
  // Opens the protected corner set to the test. The object lives on the stack, so it must not be
  // given to Release.
  struct Probe : TCIECAMGamutMapping {
    const QsaMeasData* Corners() const { return deviceCornerSet_; }
  } probe;
  QsaMeasData* device = QsaMeasDataNew(kQsaSigRGB, 8, 0);
  QsaMeasData* colours = QsaMeasDataNew(kQsaSigLab, 8, 0);
  const double rgb[8][3] = {{0, 0, 0},   {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                            {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  const double lab[8][3] = {{5, 0, 0},    {50, 60, 40}, {60, -50, 40}, {90, -5, 70},
                            {35, 30, -60}, {55, 60, -30}, {70, -30, -20}, {95, 0, 0}};
  for (int i = 0; i < 8; ++i) {
    QsaMeasDataSetPatch(device, i, rgb[i]);
    const double v[kQsaColorValues] = {lab[i][0], lab[i][1], lab[i][2]};
    QsaMeasDataSetPatch(colours, i, v);
  }
  // Both sets have to be attached before Prepare, which builds the corner set from them, and are
  // freed only after the last check.
  probe.SetColorimetricData(colours);
  probe.SetDeviceData(device);
  EXPECT_DOUBLE_EQ(probe.GetMethodVersion(), 5.0);
  ASSERT_EQ(probe.Prepare(), kQsaOk);
  ASSERT_NE(probe.Corners(), nullptr);
  // The corners are kept in JMh, the space this mapping works in, and not in the Lab of the input.
  EXPECT_EQ(probe.Corners()->colorSpace, kQsaSigJMh);
  EXPECT_GE(probe.Corners()->count, 6);
  EXPECT_DOUBLE_EQ(probe.LightnessStrictness(), 0.3);  // 0.5 from construction, then 0.6 of it
  QsaMeasDataFree(device);
  QsaMeasDataFree(colours);
}

TEST(MappingPrimaries, UpdatePrimariesReportsConversionFailures) {
  struct Probe : TDefaultGamutMapping {
  } probe;
  QsaMeasData* device = QsaMeasDataNew(kQsaSigRGB, 8, 0);
  QsaMeasData* colours = QsaMeasDataNew(kQsaSigLab, 8, 0);
  const double rgb[8][3] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                            {0, 0, 255}, {0, 255, 255},   {255, 0, 255}, {255, 255, 0}};
  for (int i = 0; i < 8; ++i) {
    QsaMeasDataSetPatch(device, i, rgb[i]);
    const double lab[kQsaColorValues] = {10.0 * i, 1, -1};
    QsaMeasDataSetPatch(colours, i, lab);
  }
  // Stores the primaries that UpdatePrimaries converts below.
  ASSERT_EQ(probe.SetPrimaryData(colours, device), kQsaOk);
  EXPECT_EQ(probe.UpdatePrimaries(kQsaSigLab), kQsaOk);
  // There is no conversion of these primaries to a spectrum, and the status must say so.
  EXPECT_NE(probe.UpdatePrimaries(kQsaSigSpectrum), kQsaOk);
  QsaMeasDataFree(device);
  QsaMeasDataFree(colours);
}

}  // namespace
