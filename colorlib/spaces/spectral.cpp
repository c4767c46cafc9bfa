/*
 * Integrates spectra sampled in kBands bands into XYZ, other colour spaces and filter densities,
 * and builds spectra from colours, densities or a colour temperature. Reflectances are fractions,
 * with 1 for a perfect reflector, while XYZ is on a scale of 100. Most routes pass through
 * QsaSpectrumToXYZ, which weights the lit spectrum by the observer and normalises by the light.
 * The temperature search runs the other way, generating a light for each candidate and comparing
 * its chromaticity with the colour's.
 */
#include "colorlib/spaces/spectral.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

constexpr int kBands = kQsaSpectrumBands;
constexpr double kSecondRadiationConstant = 14387929.427447742;  // nm·K
// Within 1e-9 of the sum of the 2-degree y weights divided by 100.
constexpr double kAbsoluteScale = 0.729831371609357;
// 380 + 10 * 18 = 560 nm, the band where Planck spectra are set to 100.
constexpr int kBand560 = 18;

double Wavelength(int band) { return 380.0 + 10.0 * band; }

const QsaObserverTable& ObserverOr2Deg(const QsaObserverTable* observer) {
  return observer ? *observer : QsaObserver2Deg;
}

void Weighted(const double* spectrum, const QsaObserverTable& observer, double* xyz) {
  xyz[0] = QsaVectorDot(kBands, spectrum, observer.x);
  xyz[1] = QsaVectorDot(kBands, spectrum, observer.y);
  xyz[2] = QsaVectorDot(kBands, spectrum, observer.z);
}

// The logarithm of the black body's power at lambda (up to a constant),
// finite also where exp(c2 / (lambda T)) overflows (a few tens of kelvin).
double LogPlanckPower(double lambda, double kelvin) {
  const double x = (kSecondRadiationConstant / kelvin) / lambda;
  // Both forms equal log(exp(x) - 1). Above 1, x is taken out of the logarithm so that exp(x) is
  // never formed: at 20 K and 380 nm x is about 1893, far beyond what a double's exponential can
  // hold. For small x, expm1 keeps the digits that subtracting 1 would lose.
  const double logExpm1 = x > 1 ? x + std::log1p(-std::exp(-x)) : std::log(std::expm1(x));
  return -5 * std::log(lambda) - logExpm1;
}

// CIE 1960 u, v of an XYZ colour.
void UV(const double* xyz, double* u, double* v) {
  double yxy[3];
  QsaXYZToYxy(xyz, yxy);
  double d = -2 * yxy[1] + 12 * yxy[2] + 3;
  *u = 4 * yxy[1] / d;
  *v = 6 * yxy[2] / d;
}

}  // namespace

QsaStatus QsaSpectrumToXYZ(const double* reflectance, const double* illuminant,
                           const QsaObserverTable* observer, double* xyz, double* white) {
  if (!reflectance) return kQsaMissingData;
  const double* light = illuminant ? illuminant : QsaIlluminantD50Spectrum;
  const QsaObserverTable& weights = ObserverOr2Deg(observer);
  double lit[kBands];
  QsaVectorMul(kBands, reflectance, light, lit);
  double sums[3], values[3];
  Weighted(light, weights, sums);
  Weighted(lit, weights, values);
  // An illuminant without luminance gives no usable normalisation.
  if (sums[1] == 0) return kQsaMissingData;
  // Scales the light itself to Y = 100, so a reflectance of 1 in every band returns exactly the
  // white, and the light's absolute level cancels out.
  double k = 100 / sums[1];
  for (int i = 0; i < 3; ++i) {
    xyz[i] = k * values[i];
    if (white) white[i] = k * sums[i];
  }
  return kQsaOk;
}

QsaStatus QsaSpectrumToColor(const double* reflectance, const double* illuminant,
                             const QsaObserverTable* observer, icColorSpaceSignature space, double* out) {
  double xyz[3];
  QsaStatus status = QsaSpectrumToXYZ(reflectance, illuminant, observer, xyz, nullptr);
  if (status != kQsaOk) return status;
  return QsaColorConvertTristimulus(kQsaSigXYZ, xyz, space, out);
}

// Treats the spectrum as a light source and scales it to Y = 100. The raw sums are stored first,
// so when a dark spectrum returns kQsaMissingData the outputs hold those sums; for a null spectrum
// they are not touched.
QsaStatus QsaSpectrumToXYZUnweighted(const double* spectrum, const QsaObserverTable* observer, double* x,
                                     double* y, double* z) {
  if (!spectrum) return kQsaMissingData;
  double xyz[3];
  Weighted(spectrum, ObserverOr2Deg(observer), xyz);
  *x = xyz[0];
  *y = xyz[1];
  *z = xyz[2];
  // The lower bound on all three sums also keeps the divisions by xyz[1] below away from zero.
  if (xyz[0] < 1 || xyz[1] < 1 || xyz[2] < 1) return kQsaMissingData;
  *x = xyz[0] * 100 / xyz[1];
  *z = xyz[2] * 100 / xyz[1];
  *y = 100;
  return kQsaOk;
}

QsaStatus QsaSpectrumToXYZScaled(const double* spectrum, const QsaObserverTable* observer, double* xyz) {
  QsaStatus status = QsaSpectrumToXYZ(spectrum, QsaIlluminantESpectrum, observer, xyz, nullptr);
  if (status != kQsaOk) return status;
  // Under the flat illuminant E the normalisation divides by the sum of the y weights. For the
  // 2-degree observer this factor multiplies that sum back in, so the result follows the absolute
  // level of the spectrum. The factor stays the same for other observers.
  QsaVectorScale(3, xyz, kAbsoluteScale, xyz);
  return kQsaOk;
}

QsaStatus QsaSpectrumToColorScaled(const double* spectrum, const QsaObserverTable* observer,
                                   icColorSpaceSignature space, double* out) {
  double xyz[3];
  QsaStatus status = QsaSpectrumToXYZScaled(spectrum, observer, xyz);
  if (status != kQsaOk) return status;
  return QsaColorConvertTristimulus(kQsaSigXYZ, xyz, space, out);
}

QsaStatus QsaSpectrumCopy(const double* source, double* destination) {
  if (!source || !destination) return kQsaMissingData;
  QsaVectorCopy(kBands, source, destination);
  return kQsaOk;
}

// A difference of exactly the tolerance still counts as equal. A null spectrum equals nothing, not
// even another null.
int QsaSpectrumEqual(const double* a, const double* b, double tolerance) {
  if (!a || !b) return 0;
  for (int i = 0; i < kBands; ++i)
    if (std::fabs(a[i] - b[i]) > tolerance) return 0;
  return 1;
}

QsaStatus QsaPlanckSpectrum(double* spectrum, double kelvin) {
  // Written as a negated comparison so that a NaN temperature is rejected along with zero and
  // negative ones.
  if (!spectrum || !(kelvin > 0)) return kQsaMissingData;
  // Subtracting the logarithm at 560 nm before taking the exponential cancels the constant left
  // out of LogPlanckPower and avoids dividing two powers that may both underflow.
  double reference = LogPlanckPower(Wavelength(kBand560), kelvin);
  for (int i = 0; i < kBands; ++i)
    spectrum[i] = i == kBand560 ? 100.0 : std::exp(LogPlanckPower(Wavelength(i), kelvin) - reference) * 100;
  return kQsaOk;
}

QsaStatus QsaIlluminantSpectrum(double* spectrum, double kelvin) {
  // Below 4000 K the light is a black body; from 4000 K on it is daylight, the mean spectrum plus
  // two components weighted by m1 and m2 from the table. The two models meet here without
  // blending.
  if (kelvin < 4000) return QsaPlanckSpectrum(spectrum, kelvin);
  if (!spectrum) return kQsaMissingData;
  const QsaDaylightTable& table = QsaDaylightCoefficients;
  double m1 = QsaTableInterpolateLinear(kQsaDaylightRows, table.kelvin, table.m1, kelvin);
  double m2 = QsaTableInterpolateLinear(kQsaDaylightRows, table.kelvin, table.m2, kelvin);
  for (int i = 0; i < kBands; ++i)
    spectrum[i] = QsaDaylightComponents[0][i] + m1 * QsaDaylightComponents[1][i] + m2 * QsaDaylightComponents[2][i];
  return kQsaOk;
}

QsaStatus QsaDaylightWhitePoint(double* xyz, double kelvin) {
  double spectrum[kBands];
  QsaStatus status = QsaIlluminantSpectrum(spectrum, kelvin);
  if (status != kQsaOk) return status;
  return QsaSpectrumToXYZUnweighted(spectrum, &QsaObserver2Deg, &xyz[0], &xyz[1], &xyz[2]);
}

// Tries every 100 K from 1000 to 24900 and returns the one whose light lies nearest in CIE 1960 u,
// v. The answer is thus a multiple of 100, and colours beyond the ends get a temperature near the
// end of the scale. Each call computes 240 spectra, which makes it costly per pixel.
int QsaColorTemperature(QsaColorRec colour) {
  QsaColorRec xyz;
  QsaColorConvert(colour.space, colour.value, kQsaSigXYZ, &xyz);
  double u0, v0;
  UV(xyz.value, &u0, &v0);
  int best = 5000;
  double bestDistance = kQsaInfinite;
  for (int kelvin = 1000; kelvin < 25000; kelvin += 100) {
    double white[3];
    // A candidate whose white point fails keeps these huge coordinates and so loses to any that
    // succeeds.
    double u = kQsaInfinite, v = kQsaInfinite;
    if (QsaDaylightWhitePoint(white, kelvin) == kQsaOk) UV(white, &u, &v);
    double distance = (u - u0) * (u - u0) + (v - v0) * (v - v0);
    // The strict comparison keeps the lower temperature on a tie, and leaves best at 5000 if no
    // distance compares as smaller, as with NaN.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = kelvin;
    }
  }
  return best;
}

QsaStatus QsaSpectrumToSpectralDensity(const double* reflectance, double* density) {
  if (!reflectance || !density) return kQsaMissingData;
  // Density is -log10 of reflectance, so 0.1 gives 1. Values under 0.0001 are held at 4, where the
  // curve arrives anyway, which keeps zero and negative readings out of the logarithm.
  for (int i = 0; i < kBands; ++i)
    density[i] = reflectance[i] < 0.0001 ? 4.0 : -std::log10(reflectance[i]);
  return kQsaOk;
}

QsaStatus QsaSpectralDensityToSpectrum(const double* density, double* reflectance) {
  if (!density || !reflectance) return kQsaMissingData;
  // Undoes the density step except where it was capped: a reflectance of 0 became 4 and returns as
  // 0.0001.
  for (int i = 0; i < kBands; ++i) reflectance[i] = std::pow(10.0, -density[i]);
  return kQsaOk;
}

QsaStatus QsaSpectrumToDensities(const double* reflectance, const QsaDensityFilterSet* filters,
                                 double* densities) {
  double density[kBands];
  QsaStatus status = QsaSpectrumToSpectralDensity(reflectance, density);
  if (status != kQsaOk) return status;
  const QsaDensityFilterSet& set = filters ? *filters : QsaDensityFiltersDefault;
  // The filters weight the density of each band, not its reflectance, so the logarithm is taken
  // before the sum.
  for (int i = 0; i < 4; ++i) densities[i] = QsaVectorDot(kBands, set.filter[i], density);
  return kQsaOk;
}

// There is no status to return: when the spectrum cannot be converted, out keeps what it held.
// Callers that need to notice a failure have to preset out or check the reflectance themselves.
void QsaSpectrumToColorOrDensity(const double* reflectance, icColorSpaceSignature space, double* out) {
  if (space == kQsaSigDensity) {
    QsaSpectrumToDensities(reflectance, nullptr, out);
    return;
  }
  double xyz[3];
  if (QsaSpectrumToXYZ(reflectance, nullptr, nullptr, xyz, nullptr) != kQsaOk) return;
  if (QsaColorSpaceIsCIE(space)) {
    QsaColorConvertTristimulus(kQsaSigXYZ, xyz, space, out);
    return;
  }
  // The general converter gets a full-length array with the unused values zeroed. Only as many
  // results as the space has channels are copied, so out needs no more room than that.
  double values[kQsaColorValues] = {xyz[0], xyz[1], xyz[2]};
  QsaColorRec colour;
  QsaColorConvert(kQsaSigXYZ, values, space, &colour);
  std::copy(colour.value, colour.value + std::min<int>(QsaColorSpaceChannels(space), kQsaColorValues), out);
}

QsaStatus QsaColorToSpectrum(icColorSpaceSignature space, const double* colour, double* reflectance) {
  double xyz[3];
  QsaStatus status = QsaColorConvertTristimulus(space, colour, kQsaSigXYZ, xyz);
  if (status != kQsaOk) return status;
  // The factor 0.01 takes XYZ from its scale of 100 to reflectance fractions. The sum is not
  // clamped, so strongly coloured input may leave 0..1.
  for (int i = 0; i < kBands; ++i)
    reflectance[i] = 0.01 * (xyz[0] * QsaSpectrumBasisXYZ[0][i] + xyz[1] * QsaSpectrumBasisXYZ[1][i] +
                             xyz[2] * QsaSpectrumBasisXYZ[2][i]);
  return kQsaOk;
}

QsaStatus QsaColorToDensities(icColorSpaceSignature space, const double* colour,
                              const QsaDensityFilterSet* filters, double* densities) {
  double reflectance[kBands];
  QsaStatus status = QsaColorToSpectrum(space, colour, reflectance);
  if (status != kQsaOk) return status;
  return QsaSpectrumToDensities(reflectance, filters, densities);
}

QsaStatus QsaDensitiesToSpectralDensity(double d1, double d2, double d3, double d4, double* density) {
  // Densities of the four components add band by band, which amounts to multiplying their
  // reflectances.
  for (int i = 0; i < kBands; ++i)
    density[i] = d1 * QsaDensityBasis[0][i] + d2 * QsaDensityBasis[1][i] + d3 * QsaDensityBasis[2][i] +
                 d4 * QsaDensityBasis[3][i];
  return kQsaOk;
}

void QsaDensitiesToColor(double d1, double d2, double d3, double d4, icColorSpaceSignature space,
                         double* out) {
  double density[kBands], reflectance[kBands], xyz[3];
  QsaDensitiesToSpectralDensity(d1, d2, d3, d4, density);
  QsaSpectralDensityToSpectrum(density, reflectance);
  // The colour is that seen under D50 by the 2-degree observer, the defaults behind the null
  // arguments.
  if (QsaSpectrumToXYZ(reflectance, nullptr, nullptr, xyz, nullptr) != kQsaOk) return;
  QsaColorConvertTristimulus(kQsaSigXYZ, xyz, space, out);
}
