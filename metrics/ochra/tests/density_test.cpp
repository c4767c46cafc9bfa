/*
 * Exercises the density code with made-up reflectance curves, many simple enough to work out by
 * hand. The helpers build a 36-band spectrum and run it through DensityCalculator; the tests then
 * compare densities, the choice of filter and the dot area. The dot area also depends on the paper
 * white, which is static state reached through BaseCalculator, so that test sets and clears it
 * itself.
 */
#include "metrics/ochra/density_calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "metrics/ochra/base_calculator.h"
#include "metrics/ochra/density_filter.h"
#include "metrics/ochra/density_service.h"
#include "metrics/ochra/sample.h"

namespace {

using namespace Norvane::Ochra;
using namespace Norvane::Ochra::Internals;

// Band b stands for 380 + 10 * b nm, so the last one, b = 35, is 730 nm.
KvSpectrum Spectrum(const std::function<double(int)>& reflectance) {
  std::vector<float> values(36);
  for (int b = 0; b < 36; ++b) values[b] = static_cast<float>(reflectance(380 + 10 * b));
  return KvSpectrum(values, KvMeasureConditions());
}

KvSpectrum Flat(double value) {
  return Spectrum([value](int) { return value; });
}

KvDensity Densities(const KvSpectrum& s, DensityStandardType standard) {
  KvDensity d;
  EXPECT_TRUE(DensityCalculator::GetDensityVector(s, standard, false, d));
  return d;
}

TEST(Density, FlatSpectrumUnderDinGivesOneEverywhere) {
  const KvDensity d = Densities(Flat(0.1), DIN);
  // -log10(0.1) is 1, and a normalised weighting of equal values cannot change it.
  for (int mode = 0; mode < 4; ++mode) EXPECT_NEAR(1.0, d.At(mode), 1e-6) << mode;
  // Every built-in colour filter sums to 1, the visual one to 100.
  for (int standard = DIN; standard <= SPI; ++standard) {
    DensityFilterRows rows;
    FillStandardFilterRows(static_cast<DensityStandardType>(standard), rows);
    for (int f = 0; f < 4; ++f) {
      double sum = 0.0;
      for (float w : rows[f]) sum += w;
      // The visual row sums to 100, so its tolerance is 100 times as wide, which is the same
      // relative error.
      EXPECT_NEAR(f == 0 ? 100.0 : 1.0, sum, f == 0 ? 2e-4 : 2e-6) << standard << " " << f;
    }
  }
}

// Densities (visual, cyan, magenta, yellow) of one spectrum under every
// built-in standard, computed separately from the weight tables in double
// precision.
TEST(Density, StandardsAgreeWithHandComputedDensities) {
  // A base of 0.04, a bump that peaks at 0.74 at 480 nm and a step of 0.2 from 610 nm up give the
  // filters different parts of the curve to weigh.
  const KvSpectrum s = Spectrum([](int l) {
    const double d = (l - 480) / 45.0;
    return 0.04 + 0.7 * std::exp(-d * d) + (l > 600 ? 0.2 : 0.0);
  });
  struct Case {
    DensityStandardType standard;
    double v, c, m, y;
  };
  // The DINNB cyan entry can be checked by hand: the curve at 620 nm is about 0.24004, and its
  // density is 0.6197.
  const Case cases[] = {{DIN, 0.770534, 0.676842, 0.570157, 0.570157},   {DINNB, 0.770534, 0.619709, 0.613194, 0.613194},
                        {ANSIA, 0.770534, 0.618241, 0.662834, 0.383505}, {ANSIE, 0.770534, 0.804589, 0.581544, 0.395625},
                        {ANSII, 0.770534, 0.618705, 0.699409, 0.608667}, {ANSIT, 0.770534, 0.804589, 0.581541, 0.280908},
                        {SPI, 0.770534, 0.621372, 0.709321, 0.551000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.standard);
    const KvDensity d = Densities(s, c.standard);
    EXPECT_NEAR(c.v, d.At(FilterBlack), 2e-6);
    EXPECT_NEAR(c.c, d.At(FilterCyan), 2e-6);
    EXPECT_NEAR(c.m, d.At(FilterMagenta), 2e-6);
    EXPECT_NEAR(c.y, d.At(FilterYellow), 2e-6);
  }
  // Narrow band: the cyan density is that of 620 nm alone.
  const KvSpectrum ramp = Spectrum([](int l) { return 0.001 * (l - 370); });
  EXPECT_NEAR(-std::log10(0.25), Densities(ramp, DINNB).At(FilterCyan), 1e-6);
  // A zero reflectance in a filter's bands.
  EXPECT_FLOAT_EQ(9.99f, Densities(Flat(0.0), DIN).At(FilterCyan));
}

TEST(Density, FilterChoiceAndSpectralDensities) {
  KvDensity d;
  d.At(FilterBlack) = 0.5f, d.At(FilterCyan) = 0.4f, d.At(FilterMagenta) = 0.4f, d.At(FilterYellow) = 0.4f;
  EXPECT_EQ(FilterBlack, DensityCalculator::GetDensityFilter(d));  // neutral
  d.At(FilterCyan) = 1.3f;
  EXPECT_EQ(FilterCyan, DensityCalculator::GetDensityFilter(d));
  // Indexing resolves FilterAuto to the chosen filter, here cyan, but gives 0 for FilterMax.
  EXPECT_FLOAT_EQ(1.3f, d[FilterAuto]);
  EXPECT_FLOAT_EQ(0.0f, d[FilterMax]);
  float sorted[3];
  DensityCalculator::SortColorDensities(d, sorted);
  EXPECT_FLOAT_EQ(1.3f, sorted[0]);
  KvDensity light;
  light.At(FilterYellow) = 0.005f;
  // A yellow density of 0.005 is too faint to count as a colour, so the choice falls back to
  // black.
  EXPECT_EQ(FilterBlack, DensityCalculator::GetDensityFilter(light));

  float density = 0.0f, wavelength = 0.0f;
  EXPECT_TRUE(DensityCalculator::GetMaxDensity(Flat(0.5), false, density, wavelength));
  // All bands tie in a flat spectrum, and the expected answer is 550 nm, not the first band.
  EXPECT_FLOAT_EQ(550.0f, wavelength);
  EXPECT_NEAR(-std::log10(0.5), density, 1e-6);
  const KvSpectrum s = Flat(0.2);
  EXPECT_EQ(17u, s.GetArrayIndex(555.0f));
  // 370 nm would be index -1 and 740 nm index 36; both lie outside the bands and fall back to 0.
  EXPECT_EQ(0u, s.GetArrayIndex(370.0f));
  EXPECT_EQ(0u, s.GetArrayIndex(740.0f));
  EXPECT_FLOAT_EQ(730.0f, s.GetWaveLength(35));
  EXPECT_FLOAT_EQ(0.0f, s.GetWaveLength(36));
}

TEST(Density, DotAreaBetweenPaperAndSolid) {
  BaseCalculator::SetPaperWhitePointer(Norvane::Utilities::Tools::SmartPointer<KvSample>());
  const KvSpectrum paper = Flat(0.9);
  const KvSpectrum solid = Spectrum([](int l) { return l >= 580 ? 0.05 : 0.85; });  // a cyan
  float fraction = -1.0f;
  // No paper white: densities relative to paper fail.
  EXPECT_FALSE(DensityCalculator::GetDotArea(solid, paper, DIN, FilterCyan, fraction));
  DensityService::SetPaperWhite(paper);
  for (DensityFilterMode mode : {FilterCyan, FilterBlack, FilterMax, FilterAuto}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(DensityCalculator::GetDotArea(solid, paper, DIN, mode, fraction));
    // Paper measured as the tint covers nothing, and the solid measured as the tint covers
    // everything, in each of these filter modes.
    EXPECT_NEAR(0.0f, fraction, 1e-6);
    ASSERT_TRUE(DensityCalculator::GetDotArea(solid, solid, DIN, mode, fraction));
    EXPECT_NEAR(1.0f, fraction, 1e-6);
  }
  // Half the area covered: Murray-Davies gives one half.
  const KvSpectrum half = Spectrum([](int l) { return l >= 580 ? 0.475 : 0.875; });
  ASSERT_TRUE(DensityCalculator::GetDotArea(solid, half, DIN, FilterCyan, fraction));
  // The tint is the mean of paper and solid, (0.9 + 0.05) / 2 = 0.475. Relative to paper this
  // gives (1 - 0.475 / 0.9) / (1 - 0.05 / 0.9) = 0.4722 / 0.9444 = 0.5.
  EXPECT_NEAR(0.5f, fraction, 1e-5);
  // A solid hardly denser than the paper gives 0.
  ASSERT_TRUE(DensityCalculator::GetDotArea(Flat(0.895), Flat(0.897), DIN, FilterCyan, fraction));
  // The formula alone would give 0.003 / 0.005 = 0.6, but the solid is only about 0.0024 denser
  // than the paper, so an exact 0 is expected.
  EXPECT_EQ(0.0f, fraction);
  BaseCalculator::SetPaperWhitePointer(Norvane::Utilities::Tools::SmartPointer<KvSample>());
}

}  // namespace
