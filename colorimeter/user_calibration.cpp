// User calibration: a sensor-to-XYZ matrix fitted to reference colours,
// stored in the pod, with the fit's data written to a text file.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <new>
#include <vector>

#include "colorimeter/measure_support.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// One fit's input. Exactly one of sensor and measured is set, and the pointers are borrowed for
// the call. The exports fill it by position, so a reordered member changes their meaning.
struct Fit {
  const YxyMeasurement* reference;
  const double* sensor;         // three per colour; null when measured colours are given
  const YxyMeasurement* measured;
  const double* weight;         // null: unweighted
  int n;
  const char* file;             // null: no file
  bool refuseZeroSensor;        // a zero sensor value is refused too
};

// Chromaticity to tristimulus: Y = 100, x = 0.25, y = 0.5 gives X = 50, Y = 100, Z = 50. It
// divides by y, so CheckColours must run first.
void ToXyz(const YxyMeasurement& m, double* xyz) {
  xyz[0] = m.x * m.Y / m.y;
  xyz[1] = m.Y;
  xyz[2] = (1 - m.x - m.y) * m.Y / m.y;
}

// z is not tested because ToXyz derives Z from x and y.
bool AnyZero(const YxyMeasurement& m) { return m.Y == 0 || m.x == 0 || m.y == 0; }

// Rejects zeros before any arithmetic. Sensor zeros are refused only when the export asks for it;
// the two StoreDataSet exports accept them.
int CheckColours(const Fit& fit) {
  for (int k = 0; k < fit.n; ++k) {
    if (AnyZero(fit.reference[k])) return kVxsZeroCalibrationValue;
    if (fit.measured && AnyZero(fit.measured[k])) return kVxsZeroCalibrationValue;
    if (fit.sensor && fit.refuseZeroSensor)
      for (int c = 0; c < 3; ++c)
        if (fit.sensor[k * 3 + c] == 0) return kVxsZeroCalibrationValue;
  }
  return kVxsOk;
}

// T (reference XYZ) and S (sensor values or measured XYZ), 3 x n each,
// column k weighted by weight[k].
void BuildMatrices(const Fit& fit, std::vector<double>& t, std::vector<double>& s) {
  for (int k = 0; k < fit.n; ++k) {
    // The weight scales both sides of a colour's equation, so its squared error counts by the
    // square: weight 2 makes a colour count four times.
    double w = fit.weight ? fit.weight[k] : 1;
    double ref[3], src[3];
    ToXyz(fit.reference[k], ref);
    if (fit.measured) {
      ToXyz(fit.measured[k], src);
    } else {
      for (int c = 0; c < 3; ++c) src[c] = fit.sensor[k * 3 + c];
    }
    for (int r = 0; r < 3; ++r) {
      // Row-major with one column per colour: for n = 4, row 1 of colour 2 lands at index 1 * 4 +
      // 2 = 6.
      t[size_t(r) * fit.n + k] = ref[r] * w;
      s[size_t(r) * fit.n + k] = src[r] * w;
    }
  }
}

void WriteRows(FILE* f, const char* heading, const std::vector<double>& values) {
  fputs(heading, f);
  for (double v : values) fprintf(f, "%le\n", v);
}

// Writes the weighted matrices first, one value per line and row by row, then the 3 x 3 fit, then
// the unweighted colours, one colour per line.
void WriteFitFile(const Fit& fit, const std::vector<double>& t, const std::vector<double>& s, const double* m) {
  FILE* f = fopen(fit.file, "w");
  // The file is only a record of the fit: if it cannot be opened, the calibration is still stored.
  if (!f) return;
  WriteRows(f, "XYZ\n", t);
  WriteRows(f, "RGB\n", s);
  WriteRows(f, "Matrix:\n", std::vector<double>(m, m + 9));
  fputs("XYZ\n", f);
  for (int k = 0; k < fit.n; ++k) {
    double xyz[3];
    ToXyz(fit.reference[k], xyz);
    fprintf(f, "%le %le %le\n", xyz[0], xyz[1], xyz[2]);
  }
  fputs("RGB\n", f);
  for (int k = 0; k < fit.n; ++k) {
    // Without sensor values the rows under RGB are the measured colours converted to XYZ.
    const double* v = fit.sensor ? fit.sensor + k * 3 : nullptr;
    double xyz[3];
    if (!v) ToXyz(fit.measured[k], xyz);
    const double* row = v ? v : xyz;
    fprintf(f, "%le %le %le\n", row[0], row[1], row[2]);
  }
  fclose(f);
}

// Fits, checks the result, prepares set 2 when asked and stores the
// result.  Nothing is written when the colours give a singular system or
// a value that is not finite.
int FitAndStore(CaldataBlock* block, const Fit& fit, bool set1, bool prepare) {
  std::vector<double> t, s;
  try {
    t.resize(size_t(3) * fit.n);
    s.resize(size_t(3) * fit.n);
  } catch (const std::bad_alloc&) {
    return kVxsOutOfMemory;
  }
  // t and s must already hold 3 * n elements, since the matrices are filled by index.
  BuildMatrices(fit, t, s);
  double m[9];
  if (VxsLeastSquares(t.data(), 3, fit.n, s.data(), 3, m) != kVxsOk) return kVxsMatrixFailed;
  CalibrationRecord record{};
  // Measured colours have already passed through the calibration in use, so the fit m only
  // corrects its output. With XYZ = M * rgb, the corrected value is m * M * rgb, and the product m
  // * M is stored. With sensor values, m is the whole matrix.
  if (fit.measured) {
    if (VxsMatrixMultiply(m, 3, 3, block->header.calibrationMatrix, 3, 3, record.matrix) != kVxsOk)
      return kVxsMatrixFailed;
  } else {
    for (int k = 0; k < 9; ++k) record.matrix[k] = m[k];
  }
  for (double v : record.matrix)
    if (!std::isfinite(v)) return kVxsMatrixFailed;
  // Set 2 is prepared only once the matrix is known to be usable, and before set 1 is stored, so a
  // failed fit leaves the pod alone and a failed preparation stops the store.
  if (prepare) {
    int result = VxsPrepareSet2(block);
    if (result != kVxsOk) return result;
  }
  // The file is written before the store, so it can exist even when the store then fails. It shows
  // m, not the product stored for measured colours.
  if (fit.file) WriteFitFile(fit, t, s, m);
  record.date = uint32_t(time(nullptr));
  return VxsStoreAsSet(block, &record, set1);
}

// Open state comes before type, so a closed block gives kVxsNotOpen whatever type it holds.
int CheckBlock(const CaldataBlock* block) {
  if (!block->header.isOpen) return kVxsNotOpen;
  return VxsTypeIn(block, {2, 3, 4, 9, 11, 12, 19, 20, 22, 23, 24, 25}) ? kVxsOk : kVxsUnsupportedType;
}

// EEPROM formats 3 and 6 cannot take a stored set.
int CheckFormat(const CaldataBlock* block) {
  int format = block->eeprom.eepromFormat;
  return format == 3 || format == 6 ? kVxsFormatCannotStore : kVxsOk;
}

// The exports that always store set 1 after preparing set 2.
int StoreUserSet(CaldataBlock* block, const Fit& fit) {
  int result = CheckBlock(block);
  if (result == kVxsOk) result = CheckFormat(block);
  if (result == kVxsOk) result = CheckColours(fit);
  return result != kVxsOk ? result : FitAndStore(block, fit, true, true);
}

// The two exports that store set 1 (lcd not 0) or set 2.
int StoreDataSet(CaldataBlock* block, const Fit& fit, int32_t lcd, int maxColours) {
  int result = CheckBlock(block);
  if (result != kVxsOk) return result;
  // While the model letter reads 0xFF, a store to set 2 is refused; only set 1 may be written.
  if (block->eeprom.modelLetter == 0xFF && lcd == 0) return kVxsModelLetterMissing;
  if ((result = CheckFormat(block)) != kVxsOk) return result;
  if (fit.n < 4 || fit.n > maxColours) return kVxsOutOfRange;
  if ((result = CheckColours(fit)) != kVxsOk) return result;
  // Set 2 is prepared only while the letter is 0xFF, and the check above has then already ensured
  // that lcd is not 0. Otherwise the other set is left as it is.
  return FitAndStore(block, fit, lcd != 0, block->eeprom.modelLetter == 0xFF);
}

}  // namespace

// Takes four reference and four measured colours and refines the matrix in the block header; no
// file is written.
int vxsStoreUserCalibration_M(CaldataBlock* block, const YxyMeasurement* reference, const YxyMeasurement* measured) {
  return StoreUserSet(block, Fit{reference, nullptr, measured, nullptr, 4, nullptr, true});
}

// Four colours with 12 sensor values; the fit replaces the matrix instead of refining it.
int vxsStoreUserCalibrationEx_M(CaldataBlock* block, const YxyMeasurement* reference, const double* sensor) {
  return StoreUserSet(block, Fit{reference, sensor, nullptr, nullptr, 4, nullptr, true});
}

// Always reads eight references and 24 sensor values, and writes the fit to rgbmat.txt.
int vxsStoreUserCalibrationRGB_M(CaldataBlock* block, const YxyMeasurement* reference, const double* sensor) {
  return StoreUserSet(block, Fit{reference, sensor, nullptr, nullptr, 8, "rgbmat.txt", true});
}

int vxsStoreUserCalibrationNColors_M(CaldataBlock* block, const YxyMeasurement* reference, const double* sensor,
                                     int32_t n) {
  int16_t count = int16_t(n);
  // Tested here as well as in StoreUserSet, so that a closed block is reported before a bad count.
  if (!block->header.isOpen) return kVxsNotOpen;
  if (count < 1 || count > 32) return kVxsOutOfRange;
  return StoreUserSet(block, Fit{reference, sensor, nullptr, nullptr, count, "rgbmatN.txt", true});
}

// Accepts 4 to 256 colours and zero sensor values; lcd not 0 selects set 1.
int vxsStoreCalibrationData_M(CaldataBlock* block, const YxyMeasurement* reference, const double* sensor, int32_t n,
                              int32_t lcd) {
  return StoreDataSet(block, Fit{reference, sensor, nullptr, nullptr, int16_t(n), "caldataN.txt", false}, lcd, 256);
}

// As above with one weight per colour, but at most 32 colours.
int vxsStoreWeightedCalibrationData_M(CaldataBlock* block, const YxyMeasurement* reference, const double* sensor,
                                      const double* weight, int32_t n, int32_t lcd) {
  return StoreDataSet(block, Fit{reference, sensor, nullptr, weight, int16_t(n), "caldataN.txt", false}, lcd, 32);
}
