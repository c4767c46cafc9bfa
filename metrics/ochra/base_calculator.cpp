/*
 * Holds the state shared by calculations relative to paper and the small numeric routines around
 * it. One paper white sample serves the whole process: SetPaperWhitePointer replaces it,
 * IsPaperWhiteValid tests it for given conditions, and GetSpecBasedToPapWhite divides a spectrum
 * by it in place. The gamma table is built on first use and then only read. The density
 * calibration arrays are written through ResetDensityCalibrationEntry and read through pointers
 * into them.
 */
#include "metrics/ochra/base_calculator.h"

#include <cmath>

#include "metrics/utilities/exceptions.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

namespace {

// A function-local static is created on the first call, so use during static initialisation
// elsewhere finds it constructed. Returning a reference lets the setter replace the pointer
// itself.
Utilities::Tools::SmartPointer<KvSample>& PaperWhite() {
  static Utilities::Tools::SmartPointer<KvSample> paperWhite;
  return paperWhite;
}

constexpr int kGammaEntries = 512;

// Entry k holds (k / 2 / 255)^(1 / 0.45) in single precision; built once.
struct GammaTable {
  GammaTable() {
    float accumulator = 0.0f;
    values[0] = 0.0f;
    for (int k = 1; k < kGammaEntries; ++k) {
      // Steps of 0.5 are exact in binary, so the running sum picks up no rounding error on its way
      // to 255.5.
      accumulator += 0.5f;
      values[k] = static_cast<float>(std::pow(accumulator * (1.0f / 255.0f), 2.2222222810910086));
    }
  }
  float values[kGammaEntries];
};

const GammaTable& Gamma() {
  static const GammaTable table;
  return table;
}

// Static storage starts at zero, so until an entry is reset its factors are 0, not the neutral 1.
float densityFactors[DensityCalibrationRows][DensityCalibrationColumns][4];
float densityOffsets[DensityCalibrationRows][DensityCalibrationColumns][4];

}  // namespace

void BaseCalculator::SetPaperWhitePointer(const Utilities::Tools::SmartPointer<KvSample>& sample) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::BaseCalculator::SetPaperWhitePointer")
  PaperWhite() = sample;
  NORVANE_END
}

Utilities::Tools::SmartPointer<KvSample> BaseCalculator::GetPaperWhite() {
  NORVANE_BEGIN("Norvane::Ochra::Internals::BaseCalculator::GetPaperWhite")
  return PaperWhite();
  NORVANE_END
}

bool BaseCalculator::IsPaperWhiteValid(const KvMeasureConditions& conditions) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::BaseCalculator::IsPaperWhiteValid")
  const Utilities::Tools::SmartPointer<KvSample> sample = PaperWhite();
  KvSpectrum paper;
  if (sample.IsNull() || !sample->GetSpectrum(conditions, paper)) return false;
  for (std::size_t i = 0; i < paper.GetSize(); ++i) {
    if (paper[i] > 0.0f) return true;
  }
  return false;
  NORVANE_END
}

bool BaseCalculator::GetSpecBasedToPapWhite(KvSpectrum& spectrum) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::BaseCalculator::GetSpecBasedToPapWhite")
  KvSpectrum paper;
  const Utilities::Tools::SmartPointer<KvSample> sample = PaperWhite();
  // The null test has to come first, because the right-hand side dereferences the sample.
  const bool found = !sample.IsNull() && sample->GetSpectrum(spectrum.GetPhysMeasCond(), paper);
  if (found) {
    for (std::size_t i = 0; i < spectrum.GetSize(); ++i) spectrum[i] /= paper[i];
  }
  return found;
  NORVANE_END
}

// Binary search in the gamma table, which has two entries per 8-bit step. For 0.2 the search ends
// at entry 247, which stands for 123.5, and the integer division by 2 gives 123.
void GammaEncode(const float linear[3], float encoded[3]) {
  const float* t = Gamma().values;
  for (int c = 0; c < 3; ++c) {
    const float x = linear[c];
    int lo = 0;
    int hi = kGammaEntries - 1;
    int mid = 256;
    do {
      if (x < t[mid]) {
        hi = mid;
      } else {
        lo = mid;
      }
      // Once hi is lo + 1 the midpoint equals lo and the loop ends. Entry 511 is therefore never
      // chosen: an input of 2.0 stops at entry 510 and encodes to 255.
      mid = lo + (hi - lo) / 2;
    } while (mid != lo);
    // Only an input below 0 gets lo - 1 here. That is -1, and -1 / 2 truncates to 0, so negative
    // values encode to 0.
    const int index = x < t[lo] ? lo - 1 : lo;
    encoded[c] = static_cast<float>(index / 2);
  }
}

long double InnerProduct(const float* a, const float* b, int n) {
  long double sum = 0;
  for (int i = 0; i < n; ++i) sum += static_cast<long double>(a[i]) * b[i];
  return sum;
}

// step is the distance between row starts and may exceed columns. output must not overlap vector,
// which is read again for each row.
void MatrixTimesVector(const float* matrix, const float* vector, float* output, int count, int columns,
                       int step) {
  for (int i = 0; i < count; ++i) output[i] = static_cast<float>(InnerProduct(matrix + i * step, vector, columns));
}

void ResetDensityCalibrationEntry(int i, int j) {
  for (int k = 0; k < 4; ++k) {
    densityFactors[i][j][k] = 1.0f;
    densityOffsets[i][j][k] = 0.0f;
  }
}

// The pointer leads to the four live values, so a later reset shows through it.
const float* GetDensityCalibrationFactors(int i, int j) { return densityFactors[i][j]; }
const float* GetDensityCalibrationOffsets(int i, int j) { return densityOffsets[i][j]; }

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
