/*
 * Checks the spectral tables and the calculations built on them: spectra to XYZ and colours,
 * black-body and daylight spectra, colour temperature, and densities in both directions. The table
 * tests come first, since a wrong entry there would show up as a puzzling error in the later
 * results. Expected values come from published figures, from formulas written out in the test, or
 * from flat spectra whose result is easy to work out. Null illuminants, observers and filters
 * select the defaults.
 */
#include "colorlib/spaces/spectral.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

constexpr int kBands = kQsaSpectrumBands;

void Fill(double* spectrum, double value) { std::fill(spectrum, spectrum + kBands, value); }

}  // namespace

TEST(SpectralTables, Sums) {
  // The y weights sum to 100 times the absolute scale factor.
  EXPECT_NEAR(QsaVectorSum(kBands, QsaObserver2Deg.y) / 100, 0.729831371609357, 1e-9);
  // The three sums nearly agree at about 73, which puts a flat spectrum close to the chromaticity
  // 1/3, 1/3.
  EXPECT_NEAR(QsaVectorSum(kBands, QsaObserver2Deg.x), 72.988735735, 1e-9);
  EXPECT_NEAR(QsaVectorSum(kBands, QsaObserver2Deg.z), 73.0074073672, 1e-9);
  // The density filters each sum to 1 (to the digits stored).
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(QsaVectorSum(kBands, QsaDensityFiltersDefault.filter[i]), 1, 1e-4) << i;
  // Checksums of the tables as typed in.
  struct TableSum {
    const double* values;
    int count;
    double sum;
  };
  const QsaDaylightTable& daylight = QsaDaylightCoefficients;
  const TableSum sums[] = {
      {QsaIlluminantD50Spectrum, kBands, 3115.84},   {QsaIlluminantESpectrum, kBands, 3600},
      {QsaSpectrumBasisXYZ[0], kBands, 41.3543},     {QsaSpectrumBasisXYZ[1], kBands, -13.2764},
      {QsaSpectrumBasisXYZ[2], kBands, 11.4441},     {QsaDensityBasis[0], kBands, 8.1992},
      {QsaDensityBasis[1], kBands, -7.021},          {QsaDensityBasis[2], kBands, 12.9101},
      {QsaDensityBasis[3], kBands, 21.0726},         {QsaDaylightComponents[0], kBands, 3408.3},
      {QsaDaylightComponents[1], kBands, 310.6},     {QsaDaylightComponents[2], kBands, 83.1},
      {daylight.kelvin, kQsaDaylightRows, 473011},   {daylight.m1, kQsaDaylightRows, -1.715},
      {daylight.m2, kQsaDaylightRows, -2.541},
  };
  // A sum reveals a single wrong digit but not two entries that have changed places. After an
  // intended change to a table its sum has to be updated here.
  for (const TableSum& t : sums) EXPECT_NEAR(QsaVectorSum(t.count, t.values), t.sum, 1e-9) << t.sum;
  // Band 18 is 380 + 18 · 10 = 560 nm, the wavelength at which the illuminants are normalised to
  // 100.
  EXPECT_EQ(QsaIlluminantD50Spectrum[18], 100);
  // Strictly ascending, so two equal temperatures in a row fail as well.
  for (int i = 1; i < kQsaDaylightRows; ++i) EXPECT_GT(daylight.kelvin[i], daylight.kelvin[i - 1]);
}

// The daylight components at 6504 K give the CIE D65 illuminant, an
// independent check of the typed-in components.
TEST(SpectralTables, DaylightAt6504KelvinIsD65) {
  const double d65[kBands] = {
      49.9755, 54.6482, 82.7549, 91.486,  93.4318, 86.6823, 104.865, 117.008, 117.812,
      114.861, 115.923, 108.811, 109.354, 107.802, 104.790, 107.689, 104.405, 104.046,
      100.000, 96.3342, 95.788,  88.6856, 90.0062, 89.5991, 87.6987, 83.2886, 83.6992,
      80.0268, 80.2146, 82.2778, 78.2842, 69.7213, 71.6091, 74.349,  61.604,  69.8856};
  double spectrum[kBands];
  ASSERT_EQ(QsaIlluminantSpectrum(spectrum, 6504), kQsaOk);
  for (int i = 0; i < kBands; ++i) EXPECT_NEAR(spectrum[i], d65[i], 1e-3) << 380 + 10 * i << " nm";
}

TEST(Spectral, PerfectReflectorUnderDefaults) {
  double ones[kBands], xyz[3], white[3];
  Fill(ones, 1);
  // A reflectance of 1 in each band returns the illuminant itself, so xyz and white must agree.
  ASSERT_EQ(QsaSpectrumToXYZ(ones, nullptr, nullptr, xyz, white), kQsaOk);
  const double expected[3] = {96.4164, 100, 82.5675};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(xyz[i], expected[i], 5e-5);
    EXPECT_NEAR(white[i], expected[i], 5e-5);
  }
  // Here the ones are an emission and nothing is normalised, so the results are the plain sums of
  // the weights, about 73 and not 100.
  ASSERT_EQ(QsaSpectrumToXYZScaled(ones, nullptr, xyz), kQsaOk);
  EXPECT_NEAR(xyz[0], 72.99, 0.01);
  EXPECT_NEAR(xyz[1], 72.98, 0.01);
  EXPECT_NEAR(xyz[2], 73.01, 0.01);
  double lab[3];
  ASSERT_EQ(QsaSpectrumToColor(ones, nullptr, nullptr, kQsaSigLab, lab), kQsaOk);
  EXPECT_NEAR(lab[0], 100, 1e-9);
  // Under illuminant E the perfect reflector has the chromaticity of E.
  ASSERT_EQ(QsaSpectrumToColor(ones, QsaIlluminantESpectrum, nullptr, kQsaSigYxy, lab), kQsaOk);
  // The array now holds Yxy, so entry 1 is x.
  EXPECT_NEAR(lab[1], 1.0 / 3, 1e-3);
}

TEST(Spectral, TenDegreeObserver) {
  double ones[kBands], xyz[3];
  Fill(ones, 1);
  // The D50 white of the 10-degree observer (CIE: 96.72, 100, 81.43).
  ASSERT_EQ(QsaSpectrumToXYZ(ones, nullptr, &QsaObserver10Deg, xyz, nullptr), kQsaOk);
  EXPECT_NEAR(xyz[0], 96.72, 0.1);
  EXPECT_NEAR(xyz[1], 100, 1e-9);
  EXPECT_NEAR(xyz[2], 81.43, 0.1);
  double yxy[3];
  ASSERT_EQ(QsaSpectrumToColor(ones, QsaIlluminantESpectrum, &QsaObserver10Deg, kQsaSigYxy, yxy), kQsaOk);
  EXPECT_NEAR(yxy[1], 1.0 / 3, 2e-3);
  EXPECT_NEAR(yxy[2], 1.0 / 3, 2e-3);
}

TEST(Spectral, MissingOrEmptyInput) {
  double spectrum[kBands], xyz[3];
  EXPECT_EQ(QsaSpectrumToXYZ(nullptr, nullptr, nullptr, xyz, nullptr), kQsaMissingData);
  double dark[kBands];
  Fill(dark, 0);
  Fill(spectrum, 1);
  // The reflectance is usable, but an illuminant that is zero throughout leaves no luminance to
  // divide by.
  EXPECT_EQ(QsaSpectrumToXYZ(spectrum, dark, nullptr, xyz, nullptr), kQsaMissingData);
  // 0.01 · 72.98 = 0.7298, below the limit of 1. The status reports it while y still receives the
  // sum.
  Fill(spectrum, 0.01);  // weighted sums below 1
  double x, y, z;
  EXPECT_EQ(QsaSpectrumToXYZUnweighted(spectrum, nullptr, &x, &y, &z), kQsaMissingData);
  EXPECT_NEAR(y, 0.7298, 1e-4);  // the raw sum is left
  EXPECT_EQ(QsaPlanckSpectrum(spectrum, 0), kQsaMissingData);
  EXPECT_EQ(QsaPlanckSpectrum(nullptr, 5000), kQsaMissingData);
  EXPECT_EQ(QsaSpectrumToSpectralDensity(nullptr, spectrum), kQsaMissingData);
  EXPECT_EQ(QsaSpectralDensityToSpectrum(spectrum, nullptr), kQsaMissingData);
  EXPECT_EQ(QsaSpectrumCopy(nullptr, spectrum), kQsaMissingData);
}

TEST(Spectral, PlanckAndDaylight) {
  double spectrum[kBands];
  ASSERT_EQ(QsaPlanckSpectrum(spectrum, 3000), kQsaOk);
  EXPECT_EQ(spectrum[18], 100);
  // At 3000 K the black body peaks near 966 nm, beyond the last band, so the curve must rise
  // throughout.
  for (int i = 1; i < kBands; ++i) EXPECT_GT(spectrum[i], spectrum[i - 1]);
  // Planck's law written out: 380 nm against 560 nm at 3000 K.
  const double c2 = 1.4387769e7;  // nm K
  const double at380 = std::pow(560.0 / 380, 5) * std::expm1(c2 / (560 * 3000.0)) / std::expm1(c2 / (380 * 3000.0));
  // The ratio is about 0.120, so the 380 nm band is near 12. The tolerance is relative to the
  // value, which leaves room for slightly different radiation constants.
  EXPECT_NEAR(spectrum[0], 100 * at380, 1e-4 * spectrum[0]);
  // Far below any lamp the curve stays finite and rising (exp(c2/(lambda T)) overflows a double).
  ASSERT_EQ(QsaPlanckSpectrum(spectrum, 20), kQsaOk);
  EXPECT_EQ(spectrum[18], 100);
  // At 20 K the exponent is about 1285 at 560 nm, while exp in a double ends near 709. The ratio
  // of the bands is still representable: 380 nm lies roughly e to the power -608 below and must
  // not collapse to zero.
  for (int i = 1; i < kBands; ++i) EXPECT_TRUE(std::isfinite(spectrum[i]) && spectrum[i] > spectrum[i - 1]) << i;

  ASSERT_EQ(QsaIlluminantSpectrum(spectrum, 3999), kQsaOk);  // black body below 4000 K
  double planck[kBands];
  QsaPlanckSpectrum(planck, 3999);
  // Tolerance 0 demands identical bands, not merely close ones.
  EXPECT_EQ(QsaSpectrumEqual(spectrum, planck, 0), 1);

  ASSERT_EQ(QsaIlluminantSpectrum(spectrum, 6504), kQsaOk);
  // S0 + M1 · S1 + M2 · S2 at 380 nm: 63.4 - 11.3575 - 2.067 = 49.9755, the first D65 value above.
  EXPECT_DOUBLE_EQ(spectrum[0], 63.4 - 0.295 * 38.5 - 0.689 * 3.0);
  double hot[kBands], hottest[kBands];
  QsaIlluminantSpectrum(hot, 30000);
  QsaIlluminantSpectrum(hottest, 25000);
  // Temperatures above the end of the daylight table are held at its last row, so 30000 K equals
  // 25000 K.
  EXPECT_EQ(QsaSpectrumEqual(hot, hottest, 0), 1);
  EXPECT_DOUBLE_EQ(hot[0], 63.4 + 2.907 * 38.5 + 1.665 * 3.0);
}

TEST(Spectral, ColorTemperature) {
  // The estimate moves in steps of 100 K, so only multiples of 100 can be met exactly. 2800 lies
  // on the black-body side of 4000 K, the others on the daylight side.
  for (int kelvin : {2800, 5000, 6500, 9300}) {
    QsaColorRec white{{}, kQsaSigXYZ};
    ASSERT_EQ(QsaDaylightWhitePoint(white.value, kelvin), kQsaOk);
    EXPECT_EQ(QsaColorTemperature(white), kelvin);
  }
  // The D50 white of the colour library is close to 5000 K daylight.
  QsaColorRec lab{{100, 0, 0}, kQsaSigLab};
  // The colour arrives as Lab and must be converted first; one step of slack is allowed.
  EXPECT_NEAR(QsaColorTemperature(lab), 5000, 100);
}

TEST(Spectral, Densities) {
  double flat[kBands], densities[4];
  Fill(flat, 0.1);
  ASSERT_EQ(QsaSpectrumToDensities(flat, nullptr, densities), kQsaOk);
  // -log10(0.1) = 1 in each band, and the weighted means keep it.
  for (double d : densities) EXPECT_NEAR(d, 1, 1e-4);

  double black[kBands], density[kBands], back[kBands];
  Fill(black, 0);
  ASSERT_EQ(QsaSpectrumToSpectralDensity(black, density), kQsaOk);
  // The logarithm of zero has no bound, so density stops at 4, which corresponds to a reflectance
  // of 0.0001. Black therefore cannot return as exactly zero.
  EXPECT_EQ(density[0], 4);
  ASSERT_EQ(QsaSpectrumToSpectralDensity(flat, density), kQsaOk);
  ASSERT_EQ(QsaSpectralDensityToSpectrum(density, back), kQsaOk);
  EXPECT_EQ(QsaSpectrumEqual(back, flat, 1e-12), 1);

  // A density of 1 in the first place and 0 in the others singles out the first basis curve.
  ASSERT_EQ(QsaDensitiesToSpectralDensity(1, 0, 0, 0, density), kQsaOk);
  EXPECT_EQ(density[5], QsaDensityBasis[0][5]);
  double lab[3];
  QsaDensitiesToColor(0, 0, 0, 0, kQsaSigLab, lab);  // zero density is the perfect white
  EXPECT_NEAR(lab[0], 100, 1e-9);

  double out[4];
  QsaSpectrumToColorOrDensity(flat, kQsaSigDensity, out);
  EXPECT_NEAR(out[3], 1, 1e-4);
  QsaSpectrumToColorOrDensity(flat, kQsaSigGray, out);
  // A flat 0.1 has Y = 10 and a lightness of about 37.84. Grey counts ink, so it gives about
  // 62.16.
  EXPECT_NEAR(out[0], 100 - QsaLightnessFromY(10), 1e-9);
  QsaSpectrumToColorOrDensity(flat, kQsaSigLab, out);
  EXPECT_NEAR(out[0], QsaLightnessFromY(10), 1e-9);
}

TEST(Spectral, ColorToSpectrumEstimatesTheColour) {
  const double lab[3] = {60, 15, 25};
  double reflectance[kBands], xyz[3], expected[3];
  ASSERT_EQ(QsaColorToSpectrum(kQsaSigLab, lab, reflectance), kQsaOk);
  // The defaults are D50 and the 2-degree observer, which fit the D50 white used for the expected
  // values. The basis is an approximation, hence 0.5 units of tolerance.
  QsaSpectrumToXYZ(reflectance, nullptr, nullptr, xyz, nullptr);
  QsaLabToXYZ(lab, QsaD50White, expected);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(xyz[i], expected[i], 0.5);
  // RGB is not a tristimulus space and is refused rather than converted on the way.
  EXPECT_EQ(QsaColorToSpectrum(kQsaSigRGB, lab, reflectance), kQsaNoConversion);
}

TEST(Spectral, CopyAndEqual) {
  double a[kBands], b[kBands];
  Fill(a, 0.5);
  ASSERT_EQ(QsaSpectrumCopy(a, b), kQsaOk);
  // 0.75 - 0.5 is exactly 0.25 in binary, so the next check shows that a difference equal to the
  // tolerance still counts as equal.
  b[7] = 0.75;
  EXPECT_EQ(QsaSpectrumEqual(a, b, 0.25), 1);
  EXPECT_EQ(QsaSpectrumEqual(a, b, 0.125), 0);
  EXPECT_EQ(QsaSpectrumEqual(a, nullptr, 1), 0);
}
