// Numeric pieces shared by the calculators and the weight factors: spectra
// relative to a paper white, the gamma encoding behind 8-bit RGB, inner
// products and the density calibration tables.
#pragma once

#include "metrics/ochra/sample.h"
#include "metrics/utilities/smart_pointer.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

class BaseCalculator {
 public:
  // The paper white that spectra with the white base Paper are divided by;
  // empty until set.
  static void SetPaperWhitePointer(const Utilities::Tools::SmartPointer<KvSample>& sample);
  static Utilities::Tools::SmartPointer<KvSample> GetPaperWhite();
  // A paper white is set, its spectrum can be taken under the conditions
  // and at least one of its values is above 0.
  static bool IsPaperWhiteValid(const KvMeasureConditions& conditions);
  // Divides the spectrum by the paper white at each wavelength; false, with
  // the spectrum unchanged, when there is no paper white spectrum.
  static bool GetSpecBasedToPapWhite(KvSpectrum& spectrum);
};

// Encodes three linear values (nominally 0 to 1) to 8-bit values: the
// largest v with (v / 255)^(1 / 0.45) not above the value.
void GammaEncode(const float linear[3], float encoded[3]);

// Sum of the n products, accumulated in extended precision; 0 for n < 1.
long double InnerProduct(const float* a, const float* b, int n);

// output[i] = sum over j < columns of matrix[i * step + j] * vector[j],
// for i below count.
void MatrixTimesVector(const float* matrix, const float* vector, float* output, int count, int columns,
                       int step);

// The density calibration: factors and offsets per (13 x 8) entry.
constexpr int DensityCalibrationRows = 13;
constexpr int DensityCalibrationColumns = 8;
void ResetDensityCalibrationEntry(int i, int j);
const float* GetDensityCalibrationFactors(int i, int j);
const float* GetDensityCalibrationOffsets(int i, int j);

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
