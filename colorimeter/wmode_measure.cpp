// Measurements of the W-mode instruments, which count all three channels
// in one exposure or time a chosen number of edges per channel.
#include <cmath>

#include "colorimeter/measure_support.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// Turns readings from calibrator types 19, 20 and 22 to 25 into Yxy values or a luminance. The
// public functions first pass CheckWMode, then either time edges on all channels (ChooseWEdges) or
// count over the integration time and time edges just for the dim ones (CountsOrWEdges). Data
// travels through the block's header: edge numbers and raw counts first, then scaled values in
// edgeRgb or scaledRgb, which VxsChromaticity converts with a matrix. Since the steps overwrite
// that header, one measurement must finish before another starts on the same block.
constexpr uint32_t kMaxWEdges = 65535;
constexpr uint16_t kEdgesAfterZero = 2000;

// A closed or unsupported instrument returns before the reset, so its header data stays as it was.
int CheckWMode(CaldataBlock* block, std::initializer_list<int> types) {
  if (!block->header.isOpen) return kVxsNotOpen;
  if (!VxsTypeIn(block, types)) return kVxsUnsupportedType;
  return ChromaResetCalHeaderMeasData_M(block);
}

int MeasureWEdges(CaldataBlock* block) {
  CalHeader& h = block->header;
  // The edge numbers of all three channels are set before the first count is requested, and a
  // failure here leaves edgeCount untouched.
  for (int c = 0; c < 3; ++c) {
    int result = ChromaSetNumEdgesForMeasW_M(block, uint8_t(c), h.wEdgeNumber[c]);
    if (result != kVxsOk) return result;
  }
  int result = ChromaMeasureRGBEdgeW_M(block, &h.edgeCount[0]);
  if (result == kVxsOk) result = ChromaMeasureGreenChannel_M(block, &h.edgeCount[1]);
  if (result == kVxsOk) result = ChromaMeasureBlueChannel_M(block, &h.edgeCount[2]);
  return result;
}

// Edge numbers that fill the target span for the channels concerned, then
// their values; the others keep what `values` holds.
int ChooseWEdges(CaldataBlock* block, const bool concerned[3], double* values) {
  CalHeader& h = block->header;
  // One edge per channel gives the clock ticks of a single edge, from which the final number is
  // derived.
  for (int c = 0; c < 3; ++c) h.wEdgeNumber[c] = 1;
  int result = MeasureWEdges(block);
  if (result != kVxsOk) return result;
  bool again = false;
  for (int c = 0; c < 3; ++c) {
    // A single edge that already lasts clockFrequency ticks or more fills the span, so its first
    // count is kept.
    if (!concerned[c] || h.edgeCount[c] >= h.clockFrequency) continue;
    // With clockFrequency 1,000,000 and 250,000 ticks for one edge, n is 4. A count of 10 would
    // give 100,000, too large for the 16-bit edge number, so kEdgesAfterZero is used; a zero count
    // skips the division and ends there too.
    double n = h.edgeCount[c] == 0 ? 0 : std::trunc(h.clockFrequency / h.edgeCount[c] + 0.5);
    if (n > kMaxWEdges || n == 0) {
      h.wEdgeNumber[c] = kEdgesAfterZero;
      again = true;
    } else if (n != 1) {
      h.wEdgeNumber[c] = uint16_t(n);
      again = true;
    }
  }
  // The repeat covers all three channels, so edgeCount is replaced even where the edge number is
  // still 1.
  if (again && (result = MeasureWEdges(block)) != kVxsOk) return result;
  for (int c = 0; c < 3; ++c) {
    if (!concerned[c]) continue;
    result = VxsTimedValue(block, c, 2, h.edgeCount[c], h.wEdgeNumber[c], &values[c]);
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}

int SimultaneousW(CaldataBlock* block, const double* matrix, uint16_t unit, double factor, YxyMeasurement* out) {
  // With every channel concerned, edgeRgb is filled completely before it is converted.
  const bool all[3] = {true, true, true};
  int result = ChooseWEdges(block, all, block->header.edgeRgb);
  if (result != kVxsOk) return result;
  return VxsChromaticity(matrix, block->header.edgeRgb, unit, factor, out);
}

int CountsOrWEdges(CaldataBlock* block, uint16_t unit, YxyMeasurement* out) {
  CalHeader& h = block->header;
  int result = ChromaMeasureRedChannelW_M(block, uint8_t(h.wRedChannelSelector), &h.channelCount[0]);
  if (result == kVxsOk) result = ChromaMeasureGreenChannel_M(block, &h.channelCount[1]);
  if (result == kVxsOk) result = ChromaMeasureBlueChannel_M(block, &h.channelCount[2]);
  if (result != kVxsOk) return result;
  double limit = 0.75 * h.periodsPerIntegration;
  bool dim[3], anyDim = false;
  for (int c = 0; c < 3; ++c) {
    // The raw count is tested, before any halving: with periodsPerIntegration at 100 the limit is
    // 75, so 75 is dim and 76 is not. For type 20 that 76 is then scaled as 38.
    dim[c] = h.channelCount[c] <= limit;
    anyDim = anyDim || dim[c];
    double count = VxsTypeIn(block, {19, 20, 22, 25}) ? h.channelCount[c] / 2.0 : h.channelCount[c];
    h.scaledRgb[c] = h.channelFactor[c] / double(h.integrationTicks) * count;
  }
  // Timed values replace just the dim entries of scaledRgb; bright channels keep the value
  // computed from their count.
  if (anyDim && (result = ChooseWEdges(block, dim, h.scaledRgb)) != kVxsOk) return result;
  return VxsChromaticity(h.calibrationMatrix, h.scaledRgb, unit, kVxsUnitFactor, out);
}

}  // namespace

int vxsG5Measure_M(CaldataBlock* block, uint16_t unit, int32_t mode, YxyMeasurement* out) {
  int result = CheckWMode(block, {19, 20, 22, 23, 24, 25});
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  switch (mode) {
    case 1:
      return SimultaneousW(block, h.calibrationMatrix, unit, kVxsUnitFactor, out);
    case 2:
      return vxsMeasureLCDYxySeq_M(block, unit, out);
    // The xyz values go through the identity matrix, so calibrationMatrix is not applied to them
    // here.
    case 3: {
      double xyz[3];
      result = ChromaMeasureXYZW_M(block, xyz);
      return result != kVxsOk ? result : VxsChromaticity(kVxsIdentityMatrix, xyz, unit, kVxsUnitFactor, out);
    }
    // Mode 4 settles the integration time before counting, while mode 5 counts with the one
    // already in the header.
    case 4:
      if ((result = VxsPrepareIntegration(block)) != kVxsOk) return result;
      return CountsOrWEdges(block, unit, out);
    case 5:
      return CountsOrWEdges(block, unit, out);
    // Other modes take no new reading and convert what scaledRgb holds after CheckWMode.
    default:
      return VxsChromaticity(h.calibrationMatrix, h.scaledRgb, unit, kVxsUnitFactor, out);
  }
}

int vxsMeasureLCDYxySimW_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out) {
  int result = CheckWMode(block, {19, 20, 22, 23, 24, 25});
  if (result != kVxsOk) return result;
  return SimultaneousW(block, block->header.calibrationMatrix, unit, kVxsUnitFactor, out);
}

// Same edge timing as the LCD path, but restricted to type 20 and converted with userMatrix and
// the ambient unit factor.
int vxsMeasureAmbient_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out) {
  int result = CheckWMode(block, {20});
  if (result != kVxsOk) return result;
  return SimultaneousW(block, block->header.userMatrix, unit, kVxsAmbientUnitFactor, out);
}

// Type 25 gets luminance alone, from one channel's count times a gain stored in the EEPROM, so no
// matrix is involved. The output is written only on success.
int vxsMeasureAmbientLuminance_M(CaldataBlock* block, uint16_t unit, double* luminance) {
  int result = CheckWMode(block, {25});
  if (result != kVxsOk) return result;
  uint32_t count = 0;
  uint8_t status = 0;
  result = ChromaTakeSingleChannelFreqMeas_M(block, 3, 0, &count, &status);
  if (result != kVxsOk) return result;
  *luminance = VxsUnitScaled(block->eeprom.page2Gain[1] * double(count), unit, kVxsAmbientUnitFactor);
  return kVxsOk;
}
