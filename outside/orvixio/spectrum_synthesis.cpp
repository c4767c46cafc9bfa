/*
 * Builds a spectrum with a wanted XYZ by mixing three fixed bell-shaped bands. The library's own
 * conversion gives the XYZ of each band, and the inverse of the matrix they form turns the wanted
 * XYZ into the three weights. A failed conversion or inversion is returned before the spectrum is
 * written.
 */
#include "outside/orvixio/spectrum_synthesis.h"

#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/spectral.h"

namespace {

constexpr int kBands = kQsaSpectrumBands;
using XYZOf = QsaStatus (*)(const double* spectrum, double* xyz);

QsaStatus EmissionXYZ(const double* spectrum, double* xyz) {
  return QsaSpectrumToXYZScaled(spectrum, nullptr, xyz);
}

// spectrum = sum of w_k basis_k with the weights that give xyz: the
// conversion is linear, so the weights solve one 3 x 3 system.
QsaStatus FitToXYZ(const double (*basis)[kBands], XYZOf convert, const double xyz[3], double spectrum[36]) {
  double columns[3][3], m[9], inverse[9];
  for (int k = 0; k < 3; ++k) {
    QsaStatus status = convert(basis[k], columns[k]);
    if (status != kQsaOk) return status;
  }
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) m[r * 3 + k] = columns[k][r];
  QsaStatus status = QsaMatrix3Invert(m, inverse);
  if (status != kQsaOk) return status;
  double w[3];
  // The weights are not clamped: a colour outside the triangle of the three bands gets a negative
  // one, and the XYZ still comes out as asked.
  for (int k = 0; k < 3; ++k) w[k] = inverse[k * 3] * xyz[0] + inverse[k * 3 + 1] * xyz[1] + inverse[k * 3 + 2] * xyz[2];
  for (int i = 0; i < kBands; ++i) spectrum[i] = w[0] * basis[0][i] + w[1] * basis[1][i] + w[2] * basis[2][i];
  return kQsaOk;
}

struct PrimaryBands {
  double band[3][kBands];
  PrimaryBands() {
    const double peak[3] = {450, 540, 610}, width[3] = {12, 28, 14};
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < kBands; ++i) {
        // Band i lies at 380 + 10 i nm, so i = 7 is 450 nm, where the blue band has d = 0 and its
        // peak of 1.
        const double d = (380.0 + 10 * i - peak[k]) / width[k];
        band[k][i] = std::exp(-0.5 * d * d);
      }
  }
};

}  // namespace

QsaStatus OrvixIOEmissionSpectrum(const double xyz[3], double spectrum[36]) {
  static const PrimaryBands primaries;
  return FitToXYZ(primaries.band, EmissionXYZ, xyz, spectrum);
}
