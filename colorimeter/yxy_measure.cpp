// One colorimeter reading as luminance and chromaticity, dispatched by
// calibrator type: counts over the integration time, or timed edges for
// channels whose count is low.
#include <cmath>

#include "colorimeter/measure_support.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// Sends a reading down the path that fits the calibrator type and converts it to Yxy through
// VxsChromaticity. AutoOrEx serves both the automatic and the Ex entry points; for the types that
// count, they differ in whether VxsPrepareIntegration runs first. VxsReadCountsOrEdges fills
// scaledRgb in the header from counts, swaps in timed values for low channels, and ConvertScaled
// then applies the calibration matrix. Bits in refreshFlags record whether a refresh rate was
// measured and whether the integration time was derived from it.
constexpr uint32_t kMaxEdgeNumber = 255;

bool RefreshMeasured(const CaldataBlock* block) { return (block->header.refreshFlags & 2) != 0; }

// Edge numbers for the low channels, measured again when one changed.
int MeasureLowChannels(CaldataBlock* block, const bool low[3]) {
  CalHeader& h = block->header;
  // Starting from one edge gives the ticks per edge that VxsChooseNumber needs; the upper bound of
  // 255 keeps its answer within the 8-bit edge number.
  for (uint8_t& n : h.edgeNumber) n = 1;
  int result = VxsMeasureEdges(block, h.edgeNumber, h.edgeCount);
  if (result != kVxsOk) return result;
  bool changed = false;
  for (int c = 0; c < 3; ++c) {
    if (!low[c] || h.edgeCount[c] >= h.clockFrequency) continue;
    uint32_t n = VxsChooseNumber(h.clockFrequency, h.edgeCount[c], kMaxEdgeNumber);
    // A chosen number of 1 matches the first pass, so that count stands and no repeat is needed
    // for it.
    if (n == 1) continue;
    h.edgeNumber[c] = uint8_t(n);
    changed = true;
  }
  // A repeat measures all three channels, with those not raised still at one edge.
  return changed ? VxsMeasureEdges(block, h.edgeNumber, h.edgeCount) : kVxsOk;
}

int ConvertScaled(CaldataBlock* block, uint16_t unit, YxyMeasurement* out) {
  return VxsChromaticity(block->header.calibrationMatrix, block->header.scaledRgb, unit, kVxsUnitFactor, out);
}

// Converts with the identity matrix, unlike ConvertScaled, because the reading already arrives as
// xyz rather than as channel values.
int MeasureXyzAndConvert(CaldataBlock* block, uint16_t unit, YxyMeasurement* out) {
  double xyz[3];
  int result = ChromaMeasureXYZ_M(block, xyz);
  return result != kVxsOk ? result : VxsChromaticity(kVxsIdentityMatrix, xyz, unit, kVxsUnitFactor, out);
}

int ReadAndConvert(CaldataBlock* block, bool lowTest, uint16_t unit, YxyMeasurement* out) {
  int result = VxsReadCountsOrEdges(block, lowTest);
  return result != kVxsOk ? result : ConvertScaled(block, unit, out);
}

int AutoOrEx(CaldataBlock* block, bool automatic, uint16_t unit, YxyMeasurement* out) {
  CalHeader& h = block->header;
  if (!h.isOpen) return kVxsNotOpen;
  ChromaResetCalHeaderMeasData_M(block);
  if (h.calibratorType == 9) return vxsMeasureLCDYxy_M(block, unit, out);
  // An active calibration selects edge timing (mode 1) in both variants. Without one, the
  // automatic variant picks mode 4, which prepares the integration time, and the Ex variant mode
  // 5, which does not.
  if (VxsTypeIn(block, {20, 22, 23, 24, 25}))
    return vxsG5Measure_M(block, unit, h.activeCalibration != 0 ? 1 : automatic ? 4 : 5, out);
  if (VxsTypeIn(block, {10, 11, 12})) {
    if (!RefreshMeasured(block)) {
      double frequency = 0;
      int result = vxsMeasMonFreqAndSetIntTime_M(block, h.periodsPerIntegration, &frequency);
      // Finding no refresh is not a failure here; the averaged measurement goes ahead anyway.
      if (result != kVxsOk && result != kVxsNoRefresh) return result;
    }
    // Averaged channel values are required by the call but not passed on to this caller.
    double scratch[3];
    return vxsMeasureYxyAvg_M(block, unit, out, scratch, h.averagingCount);
  }
  if (!VxsTypeIn(block, {2, 3, 4, 19})) return kVxsUnsupportedType;
  if (automatic) {
    int result = VxsPrepareIntegration(block);
    if (result != kVxsOk) return result;
  }
  // Types 2 and 3 skip the low-count test, so they rely on counts alone; types 4 and 19 may fall
  // back to timed edges.
  return ReadAndConvert(block, !VxsTypeIn(block, {2, 3}), unit, out);
}

}  // namespace

// Without a measured refresh, it measures one and sets the time in the same call. Types that
// cannot do this get a fixed time of 1.0, and a display without refresh counts as success.
int VxsPrepareIntegration(CaldataBlock* block) {
  CalHeader& h = block->header;
  if (!RefreshMeasured(block)) {
    double frequency = 0;
    int result = vxsMeasMonFreqAndSetIntTime_M(block, h.periodsPerIntegration, &frequency);
    if (result == kVxsUnsupportedType) return vxsSetIntegrationTime_M(block, 1.0);
    return result == kVxsNoRefresh ? kVxsOk : result;
  }
  // Bit 1 means the time was already derived from the refresh rate, so it is not set again.
  if (h.refreshFlags & 1) return kVxsOk;
  // Rounds a whole number of refresh periods to clock ticks: at 50 Hz, with integrationClock
  // 0.00001 and 10 periods, 0.02 / 0.00001 * 10 gives 20,000.
  double ticks = std::trunc(1 / h.refreshFrequency / h.integrationClock * h.periodsPerIntegration + 0.5);
  h.refreshFlags |= 1;
  return ChromaSetIntegrationTime_M(block, uint32_t(ticks));
}

int VxsReadCountsOrEdges(CaldataBlock* block, bool lowTest) {
  CalHeader& h = block->header;
  int result = VxsReadChannels(block, h.channelCount);
  if (result != kVxsOk) return result;
  // Must come before the scaling below, which divides by integrationTicks.
  if (h.integrationTicks == 0) return kVxsNoIntegrationTime;
  double limit = 0.75 * h.periodsPerIntegration;
  bool low[3], anyLow = false;
  for (int c = 0; c < 3; ++c) {
    // When lowTest is false no channel can be low and no count is halved, so the function ends
    // after plain scaling.
    low[c] = lowTest && h.channelCount[c] <= limit;
    anyLow = anyLow || low[c];
    double count = lowTest && VxsHalvesCounts(block) ? h.channelCount[c] / 2.0 : h.channelCount[c];
    // A count of 80 with factor 2.0 over 1000 ticks gives 0.16, or 0.08 when counts are halved.
    h.scaledRgb[c] = count * h.channelFactor[c] / h.integrationTicks;
  }
  if (!anyLow) return kVxsOk;
  if ((result = MeasureLowChannels(block, low)) != kVxsOk) return result;
  for (int c = 0; c < 3; ++c) {
    if (!low[c]) continue;
    // Overwrites the count-based value of a low channel; the others keep theirs.
    result = VxsTimedValue(block, c, 2, h.edgeCount[c], h.edgeNumber[c], &h.scaledRgb[c]);
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}

int vxsAutoMeasureYxy_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out) {
  return AutoOrEx(block, true, unit, out);
}

int vxsMeasureYxyEx_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out) {
  return AutoOrEx(block, false, unit, out);
}

// Does not prepare the integration time itself. Type 19 goes through ChromaMeasureXYZ_M here,
// while types 20 and 22 to 25 use mode 3 of vxsG5Measure_M unless a calibration is active.
int vxsMeasureYxy_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out) {
  CalHeader& h = block->header;
  if (!h.isOpen) return kVxsNotOpen;
  ChromaResetCalHeaderMeasData_M(block);
  if (VxsTypeIn(block, {2, 3, 4, 10, 11, 12, 19})) return MeasureXyzAndConvert(block, unit, out);
  if (h.calibratorType == 9) return vxsMeasureLCDYxy_M(block, unit, out);
  if (VxsTypeIn(block, {20, 22, 23, 24, 25})) return vxsG5Measure_M(block, unit, h.activeCalibration != 0 ? 1 : 3, out);
  return kVxsUnsupportedType;
}

int vxsG4CLMeasure_M(CaldataBlock* block, uint16_t unit, int32_t mode, YxyMeasurement* out) {
  if (!block->header.isOpen) return kVxsNotOpen;
  if (!VxsTypeIn(block, {9, 20, 22, 23, 24, 25})) return kVxsUnsupportedType;
  ChromaResetCalHeaderMeasData_M(block);
  switch (mode) {
    case 1:
      return vxsMeasureLCDYxySim_M(block, unit, out);
    case 2:
      return vxsMeasureLCDYxySeq_M(block, unit, out);
    case 3:
      return MeasureXyzAndConvert(block, unit, out);
    case 4: {
      int result = VxsPrepareIntegration(block);
      return result != kVxsOk ? result : ReadAndConvert(block, true, unit, out);
    }
    // Relies on an integration time set earlier; if integrationTicks is zero, the call returns
    // kVxsNoIntegrationTime.
    case 5:
      return ReadAndConvert(block, true, unit, out);
    // Converts scaledRgb without a new reading.
    default:
      return ConvertScaled(block, unit, out);
  }
}

int vxsMeasureYxyAvg_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out, double* rgb, int16_t count) {
  if (!block->header.isOpen) return kVxsNotOpen;
  if (!VxsTypeIn(block, {10, 11, 12})) return kVxsUnsupportedType;
  ChromaResetCalHeaderMeasData_M(block);
  double xyz[3], averaged[3];
  int result = ChromaMeasureXYZAvg_M(block, xyz, averaged, count);
  if (result == kVxsOk) result = VxsChromaticity(kVxsIdentityMatrix, xyz, unit, kVxsUnitFactor, out);
  // The caller's rgb, which needs room for three values, is filled only after both measurement and
  // conversion succeed.
  if (result == kVxsOk)
    for (int c = 0; c < 3; ++c) rgb[c] = averaged[c];
  return result;
}
