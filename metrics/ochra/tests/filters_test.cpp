/*
 * Checks the chain from the stored illuminant and observer tables, through daylight and
 * user-defined spectra, to the weight factors and the filter that caches them. Several cases
 * compare a computed table with a stored one at the same wavelength, so their index arithmetic
 * depends on each table's start and step. The last test covers gamma encoding on its own.
 */
#include "metrics/ochra/ochra_filter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "metrics/ochra/base_calculator.h"
#include "metrics/ochra/measure_conditions.h"
#include "metrics/ochra/ochra_exception.h"
#include "metrics/ochra/spectrum.h"
#include "metrics/ochra/vocabulary.h"
#include "metrics/ochra/weight_factors.h"

namespace {

using namespace Norvane::Ochra;
using namespace Norvane::Ochra::Internals;

KvMeasureConditions WithIllumination(const std::string& text) {
  KvMeasureConditions conditions;
  conditions.SetMeasureCondition(KeyIllumination, text);
  return conditions;
}

TEST(Filters, TablesHaveTheirRanges) {
  const StandardFilter d65 = OchraFilter::GetIlluFilter(KvIllumination(IlluminationD65));
  EXPECT_EQ(d65.GetStart(), 300);
  EXPECT_EQ(d65.GetEnd(), 830);
  EXPECT_EQ(d65.GetStep(), 1);
  // In 1 nm steps the table holds 830 - 300 + 1 = 531 values, and index 260 is 560 nm, where the
  // value is 100.
  ASSERT_EQ(d65.GetValues().size(), 531u);
  EXPECT_FLOAT_EQ(d65.GetValues()[0], 0.0341f);
  EXPECT_FLOAT_EQ(d65.GetValues()[260], 100.0f);
  EXPECT_FLOAT_EQ(OchraFilter::GetIlluFilter(KvIllumination(IlluminationA)).GetValues()[0], 0.930483f);

  // Type F with number 2 must find the same table as the separate F2 type.
  KvIllumination f2(IlluminationF);
  f2.SetFNumber(2);
  EXPECT_EQ(OchraFilter::GetIlluFilter(f2).GetValues(),
            OchraFilter::GetIlluFilter(KvIllumination(IlluminationF2)).GetValues());

  // The z-bar tables differ in length: the ten-degree one stops at 560 nm with a zero after 201
  // values, the two-degree one has 291. Code that reads them cannot assume a common length.
  const StandardFilter z10 = OchraFilter::GetObserverFilter(TenDegree, 2);
  EXPECT_EQ(z10.GetValues().size(), 201u);
  EXPECT_EQ(z10.GetEnd(), 560);
  EXPECT_EQ(z10.GetValues().back(), 0.0f);
  EXPECT_EQ(OchraFilter::GetObserverFilter(TwoDegree, 2).GetValues().size(), 291u);
  EXPECT_TRUE(OchraFilter::GetObserverFilter(TwoDegree, 3).IsEmpty());
  EXPECT_THROW(OchraFilter::GetObserverFilter(ObserverUndefined, 0), OchraException);
}

TEST(Filters, IlluminationsWithoutTablesAreRefused) {
  for (IlluminationType type : {IlluminationDxx, IlluminationUserdefined, IlluminationEmission, IlluminationUndefined}) {
    try {
      OchraFilter::GetIlluFilter(KvIllumination(type));
      FAIL() << type;
    } catch (const OchraException& e) {
      EXPECT_STREQ(e.what(), "Unsupported Illumination type");
    }
  }
  // F numbers without a table are refused when they are set, before any
  // weight-factor arithmetic.
  using Norvane::Utilities::Exceptions::InvalidArgumentException;
  for (const char* text : {"F0", "F13"}) {
    EXPECT_THROW(Weightfactors factors(WithIllumination(text)), InvalidArgumentException) << text;
  }
}

TEST(Filters, DaylightFollowsTheCieMethod) {
  double m1 = 0, m2 = 0;
  GetDaylightFactors(6500, m1, m2);
  // The tolerance can be this tight because the factors are rounded to three decimals before they
  // are returned.
  EXPECT_NEAR(m1, -0.295, 1e-12);
  EXPECT_NEAR(m2, -0.689, 1e-12);

  StandardFilter daylight;
  daylight.SetDxxIllumination(WithIllumination("Dxx, Temperature:6500"));
  EXPECT_EQ(daylight.GetStart(), 300);
  EXPECT_EQ(daylight.GetStep(), 5);
  ASSERT_EQ(daylight.GetValues().size(), 107u);
  EXPECT_FLOAT_EQ(daylight.GetValues()[52], 100.0f);
  const StandardFilter d65 = OchraFilter::GetIlluFilter(KvIllumination(IlluminationD65));
  // The D65 table has 1 nm steps and the computed one 5 nm steps, so entry i matches entry 5 * i:
  // 52 and 260 are both 560 nm.
  for (std::size_t i = 0; i < 107; ++i) EXPECT_NEAR(daylight.GetValues()[i], d65.GetValues()[i * 5], 0.001) << i;

  const std::pair<const char*, IlluminationType> tables[] = {{"Dxx, Temperature:5000", IlluminationD50},
                                                             {"Dxx, Temperature:7500", IlluminationD75}};
  for (const auto& t : tables) {
    // Using the same filter again also checks that a new temperature replaces the old result.
    // These tables share the 5 nm grid, so the indexes match directly.
    daylight.SetDxxIllumination(WithIllumination(t.first));
    const StandardFilter table = OchraFilter::GetIlluFilter(KvIllumination(t.second));
    for (std::size_t i = 0; i < 107; ++i) EXPECT_NEAR(daylight.GetValues()[i], table.GetValues()[i], 0.005);
  }
}

TEST(Filters, UserDefinedIlluminationComesFromTheConditions) {
  KvMeasureConditions conditions = WithIllumination("Userdefined");
  StandardFilter filter;
  EXPECT_THROW(filter.SetUserIllumination(conditions), Norvane::Utilities::Exceptions::NullPointerException);
  std::vector<float> flat(36, 50.0f);
  conditions.SetUserdefinedIllumination(
      Norvane::Utilities::Tools::SmartPointer<KvSpectrum>(new KvSpectrum(flat, KvMeasureConditions())));
  filter.SetUserIllumination(conditions);
  // The range comes from the default conditions stored in the spectrum itself, not from the
  // conditions that refer to it.
  EXPECT_EQ(filter.GetStart(), 380);
  EXPECT_EQ(filter.GetEnd(), 730);
  EXPECT_EQ(filter.GetStep(), 10);
  EXPECT_EQ(filter.GetValues().size(), 36u);
  // A flat illuminant weighs like illuminant E.
  const Weightfactors factors(conditions);
  // The level of 50 drops out, since the sums come out near 100 whatever the scale of the
  // illuminant.
  EXPECT_NEAR(factors.GetFilterSum(0), 100.0, 0.05);
  EXPECT_NEAR(factors.GetFilterSum(2), 100.0, 0.1);
}

TEST(Weightfactors, InterpolationPassesThroughTheTableValues) {
  const Weightfactors d50(WithIllumination("D50"));
  const StandardFilter table = OchraFilter::GetIlluFilter(KvIllumination(IlluminationD50));
  // The illumination vector starts at 360 nm in 1 nm steps, the D50 table at 300 nm in 5 nm steps:
  // 560 nm is index 200 in one and 52 in the other.
  for (int nm = 360; nm <= 780; nm += 5)
    EXPECT_FLOAT_EQ(d50.GetIlluminationVector()[nm - 360], table.GetValues()[(nm - 300) / 5]) << nm;
  const Weightfactors d65(WithIllumination("D65"));
  EXPECT_FLOAT_EQ(d65.GetIlluminationVector()[0], OchraFilter::GetIlluFilter(KvIllumination(IlluminationD65)).GetValues()[60]);
  EXPECT_THROW(d65[3], OchraException);

  const Weightfactors emission(WithIllumination("Emission"));
  EXPECT_FLOAT_EQ(emission.GetKFactor(), 0.683f);
  EXPECT_EQ(emission.GetFilterSum(1), 100.0f);
}

TEST(OchraFilter, ReusesWeightFactorsUntilIlluminationOrObserverChange) {
  OchraFilter filter;
  EXPECT_EQ(filter.GetFilterSum(0), 0.0f);
  EXPECT_THROW(filter[0], Norvane::Utilities::Exceptions::NullPointerException);
  KvMeasureConditions conditions;
  filter.SetMeasuringConditions(conditions);
  const Weightfactors* first = filter.GetWeightfactors();
  // The type entry takes no part in the comparison of conditions, so the same object must stay in
  // use.
  conditions.SetMeasureCondition(KeyType, "CIEXYZ");
  filter.SetMeasuringConditions(conditions);
  EXPECT_EQ(filter.GetWeightfactors(), first);
  conditions.SetMeasureCondition(KeyObserver, "TenDegree");
  filter.SetMeasuringConditions(conditions);
  // Comparing addresses is reliable here, because the new factors are allocated while the old ones
  // still exist.
  EXPECT_NE(filter.GetWeightfactors(), first);
  const Weightfactors* tenDegree = filter.GetWeightfactors();
  // Building the new factors throws before either member is replaced, so the ten-degree factors
  // survive.
  EXPECT_THROW(filter.SetMeasuringConditions(WithIllumination("Undefined")), OchraException);
  EXPECT_EQ(filter.GetWeightfactors(), tenDegree);
}

TEST(GammaEncoding, TruncatesToEightBits) {
  const float in[3] = {0.0f, 1.0f, 2.0f};
  float out[3];
  Norvane::Ochra::Internals::GammaEncode(in, out);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 255.0f);
  // Inputs outside 0 to 1 end at the limits: 2.0 gives 255 here, and -1.0 gives 0 below.
  EXPECT_EQ(out[2], 255.0f);
  // The exponent is about 1 / 0.45 and undoes the encoding, so the first value scales to 100.5 and
  // must be cut to 100.
  const float exact[3] = {static_cast<float>(std::pow(100.5 / 255.0, 2.2222222810910086)), -1.0f, 0.5f};
  Norvane::Ochra::Internals::GammaEncode(exact, out);
  EXPECT_EQ(out[0], 100.0f);
  EXPECT_EQ(out[1], 0.0f);
  // 255 * 0.5^0.45 is about 186.7, which rounding would turn into 187.
  EXPECT_EQ(out[2], 186.0f);
}

}  // namespace
