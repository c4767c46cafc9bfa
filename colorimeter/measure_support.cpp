/*
 * Turns counts and times into channel values and chromaticities, and picks how many edges or
 * periods a reading should span. VxsChooseNumber derives that number from a first count;
 * VxsTimedValue later divides a count by its number, so the two must come from the same reading.
 * The channel readers stop at the first failure, leaving later counts unread. Nothing is kept here
 * between calls.
 */
#include "colorimeter/measure_support.h"

#include <cmath>

#include "colorimeter/transport.h"
#include "colorimeter/vxs_codes.h"

bool VxsTypeIn(const CaldataBlock* block, std::initializer_list<int> types) {
  for (int type : types)
    if (type == block->header.calibratorType) return true;
  return false;
}

bool VxsHalvesCounts(const CaldataBlock* block) {
  int format = block->header.formatNumber;
  return VxsTypeIn(block, {19, 20, 22, 25}) || format == 519 || format == 520;
}

bool VxsGammaOnUsb(const CaldataBlock* block) {
  return VxsTypeIn(block, {5, 6}) && block->header.connection == kVxsUsb;
}

double VxsUnitScaled(double value, uint16_t unit, double factor) { return unit == 1 ? value * factor : value; }

// A target that is no positive number (from a damaged calibration) gives
// the limit as well.
uint32_t VxsChooseNumber(double target, uint32_t count, uint32_t limit) {
  if (count == 0) return limit;
  // A target of 1000 with a count of 300 gives trunc(3.83) = 3. The test is written as !(n >= 1)
  // so that an undefined n, which fails every comparison, also yields the limit.
  double n = std::trunc(target / count + 0.5);
  return n > limit || !(n >= 1) ? limit : uint32_t(n);
}

int VxsTimedValue(const CaldataBlock* block, int channel, double multiplier, uint32_t count, double number,
                  double* value) {
  const CalHeader& h = block->header;
  // A zero count would put a zero into the divisor below.
  if (count == 0) return kVxsNoSignal;
  double v = h.channelTime[channel] / ((multiplier * count / number) * h.periodClock) - h.darkCurrent[channel];
  *value = v > 0 ? v : kVxsValueFloor;
  return kVxsOk;
}

int VxsChromaticity(const double* matrix, const double* values, uint16_t unit, double factor, YxyMeasurement* out) {
  double xyz[3];
  if (VxsMatrixMultiply(matrix, 3, 3, values, 3, 1, xyz) != kVxsOk) return kVxsMatrixFailed;
  // Set before the sum is tested, so Y is still delivered, without the unit factor, when the
  // chromaticities are undefined.
  out->Y = xyz[1];
  double sum = xyz[0] + xyz[1] + xyz[2];
  if (sum == 0 || !std::isfinite(sum)) {
    out->x = out->y = out->z = 0;
    return kVxsChromaticityUndefined;
  }
  out->x = xyz[0] / sum;
  out->y = xyz[1] / sum;
  out->z = xyz[2] / sum;
  out->Y = VxsUnitScaled(xyz[1], unit, factor);
  return kVxsOk;
}

int VxsReadChannels(CaldataBlock* block, uint32_t* counts) {
  int result = ChromaMeasureRedChannel_M(block, &counts[0]);
  if (result == kVxsOk) result = ChromaMeasureGreenChannel_M(block, &counts[1]);
  if (result == kVxsOk) result = ChromaMeasureBlueChannel_M(block, &counts[2]);
  return result;
}

int VxsMeasureEdges(CaldataBlock* block, const uint8_t numbers[3], uint32_t* counts) {
  int result = ChromaMeasureRGBPeriod_M(block, &counts[0], numbers[0], numbers[1], numbers[2]);
  if (result == kVxsOk) result = ChromaMeasureGreenChannel_M(block, &counts[1]);
  if (result == kVxsOk) result = ChromaMeasureBlueChannel_M(block, &counts[2]);
  return result;
}
