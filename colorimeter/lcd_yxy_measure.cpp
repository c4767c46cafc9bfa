// Yxy of LCD displays from timed sensor edges or periods: simultaneous,
// with a time-out, sequential, progressive, and with caller-chosen numbers.
#include <cmath>

#include "colorimeter/measure_support.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// Edge and period numbers are kept in single bytes, so no larger number can be requested.
constexpr uint32_t kMaxNumber = 255;
// The progressive method stops after this many edge commands even when no
// channel fills the target span (a dark or unplugged sensor).
constexpr int kMaxProgressiveRepeats = 4096;
constexpr double kTimeoutScale = 2.5 * 0.2386634844868735;

// The order matters: a closed block or a wrong type is refused before the reset, so a refused call
// leaves the earlier measurement data alone.
int CheckLcd(CaldataBlock* block, std::initializer_list<int> types) {
  if (!block->header.isOpen) return kVxsNotOpen;
  if (!VxsTypeIn(block, types)) return kVxsUnsupportedType;
  return ChromaResetCalHeaderMeasData_M(block);
}

int Convert(CaldataBlock* block, const double* values, uint16_t unit, YxyMeasurement* out) {
  return VxsChromaticity(block->header.calibrationMatrix, values, unit, kVxsUnitFactor, out);
}

// Numbers for the channels below the target span; true when one changed.
bool ChooseEdgeNumbers(CaldataBlock* block) {
  CalHeader& h = block->header;
  bool changed = false;
  for (int c = 0; c < 3; ++c) {
    if (h.edgeCount[c] >= h.clockFrequency) continue;
    uint32_t n = VxsChooseNumber(h.clockFrequency, h.edgeCount[c], kMaxNumber);
    // A number of 1 would only repeat the run just made, so it does not count as a change.
    if (n == 1) continue;
    h.edgeNumber[c] = uint8_t(n);
    changed = true;
  }
  return changed;
}

int EdgeValues(CaldataBlock* block, double multiplier, const uint32_t* counts, const uint8_t* numbers, double* values) {
  for (int c = 0; c < 3; ++c) {
    int result = VxsTimedValue(block, c, multiplier, counts[c], numbers[c], &values[c]);
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}

int MeasureEdgesTimed(CaldataBlock* block, uint8_t timeout) {
  CalHeader& h = block->header;
  const uint8_t* n = h.edgeNumber;
  // One command times all three channels and returns the first count. The other two are then
  // fetched in turn, and only while no call has failed, because they belong to that same run.
  int result = ChromaMeasureRGBEdgeTO_M(block, &h.edgeCount[0], &h.timeoutStatus[0], n[0], n[1], n[2], timeout);
  if (result == kVxsOk) result = ChromaGetGreenDataTO_M(block, &h.edgeCount[1], &h.timeoutStatus[1]);
  if (result == kVxsOk) result = ChromaGetBlueDataTO_M(block, &h.edgeCount[2], &h.timeoutStatus[2]);
  return result;
}

// The time-out of the second run from the slowest channel's rate.
uint8_t TimeoutFor(const CaldataBlock* block) {
  const CalHeader& h = block->header;
  double smallest = INFINITY;
  for (int c = 0; c < 3; ++c) {
    // A zero count gives rate 0, which makes the smallest rate 0 and so selects the longest
    // time-out, 255.
    double rate = h.edgeCount[c] ? h.channelTime[c] / (2.0 * h.edgeCount[c] * h.periodClock) : 0;
    smallest = std::fmin(smallest, rate);
  }
  // A smallest rate of 0.01 gives 100 * 0.5967 + 0.5, cut to 60. A rate of 0.001 gives 597 and is
  // limited to 255, while a rate of 2 gives 0 and is raised to 1.
  double t = smallest > 0 ? std::trunc(1 / smallest * kTimeoutScale + 0.5) : 255;
  return uint8_t(t < 1 ? 1 : t > 255 ? 255 : t);
}

using PeriodCommand = int (*)(CaldataBlock*, uint32_t*, uint8_t);
const PeriodCommand kPeriodCommands[3] = {ChromaMeasureRedPeriod_M, ChromaMeasureGreenPeriod_M,
                                          ChromaMeasureBluePeriod_M};

int SequentialChannel(CaldataBlock* block, int c) {
  CalHeader& h = block->header;
  h.periodNumber[c] = 1;
  int result = kPeriodCommands[c](block, &h.periodCount[c], 1);
  // A single period that already fills the target span is kept as the result, and a failure is
  // returned through the same line.
  if (result != kVxsOk || h.periodCount[c] >= h.clockFrequency) return result;
  h.periodNumber[c] = uint8_t(VxsChooseNumber(h.clockFrequency, h.periodCount[c], kMaxNumber));
  // The second run overwrites the first count. Count and number must stay a matching pair, because
  // the caller converts them together.
  return kPeriodCommands[c](block, &h.periodCount[c], h.periodNumber[c]);
}

}  // namespace

int vxsMeasureLCDYxy_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out) {
  if (VxsTypeIn(block, {4, 9, 19, 20, 22, 25})) return vxsMeasureLCDYxySim_M(block, unit, out);
  if (!VxsTypeIn(block, {10, 11, 12})) return kVxsUnsupportedType;
  double scratch[3];
  // The averaging call needs an array for its values; this caller has no use for them and drops
  // them.
  return vxsMeasureYxyAvg_M(block, unit, out, scratch, block->header.averagingCount);
}

int vxsMeasureLCDYxySim_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out) {
  int result = CheckLcd(block, {4, 9, 19, 20, 22, 23, 24, 25});
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  // These formats use the commands with a time-out. The callee checks and resets again and accepts
  // only types 4 and 9.
  if (h.formatNumber >= 441 && h.formatNumber <= 449) return vxsMeasureLCDYxySimTO_M(block, unit, out);
  // The first run takes one edge per channel to learn how fast each one is, which
  // ChooseEdgeNumbers needs.
  for (uint8_t& n : h.edgeNumber) n = 1;
  if ((result = VxsMeasureEdges(block, h.edgeNumber, h.edgeCount)) != kVxsOk) return result;
  // The second run happens only when some number changed. Otherwise the first counts already fit
  // their numbers and are used as they are.
  if (ChooseEdgeNumbers(block) && (result = VxsMeasureEdges(block, h.edgeNumber, h.edgeCount)) != kVxsOk)
    return result;
  // Edge counts are converted with multiplier 2, period counts with 1.
  if ((result = EdgeValues(block, 2, h.edgeCount, h.edgeNumber, h.edgeRgb)) != kVxsOk) return result;
  return Convert(block, h.edgeRgb, unit, out);
}

int vxsMeasureLCDYxySimTO_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out) {
  int result = CheckLcd(block, {4, 9});
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  if (h.formatNumber < 441 || h.formatNumber > 449) return kVxsUnsupportedType;
  for (uint8_t& n : h.edgeNumber) n = 1;
  // Nothing is known about the signal yet, so the first run gets the longest time-out a byte can
  // hold.
  if ((result = MeasureEdgesTimed(block, 255)) != kVxsOk) return result;
  if (ChooseEdgeNumbers(block)) {
    h.timeoutChannel = TimeoutFor(block);
    if ((result = MeasureEdgesTimed(block, h.timeoutChannel)) != kVxsOk) return result;
  }
  for (int c = 0; c < 3; ++c) {
    // The status is taken as the number of edges still missing when time ran out. With 20
    // requested and 5 missing, the count is converted as 15 edges; with none seen there is nothing
    // to convert.
    int edges = h.edgeNumber[c] - h.timeoutStatus[c];
    if (edges <= 0) return kVxsNoSignal;
    if ((result = VxsTimedValue(block, c, 2, h.edgeCount[c], edges, &h.edgeRgb[c])) != kVxsOk) return result;
  }
  result = Convert(block, h.edgeRgb, unit, out);
  bool status = h.timeoutStatus[0] || h.timeoutStatus[1] || h.timeoutStatus[2];
  // A time-out is reported only after a successful conversion, so with kVxsChannelTimeout the
  // output still holds values from the edges that were seen.
  return result == kVxsOk && status ? kVxsChannelTimeout : result;
}

int vxsMeasureLCDYxySeq_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out) {
  int result = CheckLcd(block, {4, 9, 19, 20, 22, 23, 24, 25});
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  for (int c = 0; c < 3; ++c) {
    if ((result = SequentialChannel(block, c)) != kVxsOk) return result;
    // Types 19 and 20 need the period count doubled. The product is formed as a double because it
    // can exceed 32 bits: 3000000000 becomes 6000000000 and is refused below instead of wrapping.
    double count = VxsTypeIn(block, {19, 20}) ? 2.0 * h.periodCount[c] : h.periodCount[c];
    if (count > 4294967295.0) return kVxsOutOfRange;
    if ((result = VxsTimedValue(block, c, 1, uint32_t(count), h.periodNumber[c], &h.periodRgb[c])) != kVxsOk)
      return result;
  }
  return Convert(block, h.periodRgb, unit, out);
}

int vxsMeasureYxyProgressive_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out) {
  int result = CheckLcd(block, {4, 9});
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  for (uint8_t& n : h.edgeNumber) n = 1;
  bool filled = false;
  for (int repeat = 0; !filled && repeat < kMaxProgressiveRepeats; ++repeat) {
    if ((result = VxsMeasureEdges(block, h.edgeNumber, h.edgeCount)) != kVxsOk) return result;
    for (int c = 0; c < 3; ++c) {
      // These sums are not cleared here, so they depend on the reset made in CheckLcd.
      h.auxCount[c] += h.edgeCount[c];
      ++h.progressiveEdges[c];
      // One full channel ends the loop, but only after all three were added. With a target of 1000
      // and counts of 100, 50 and 20 per run, it stops after ten runs with sums of 1000, 500 and
      // 200.
      filled = filled || h.auxCount[c] >= h.clockFrequency;
    }
  }
  for (int c = 0; c < 3; ++c) {
    // The summed count goes with the number of runs, since each run timed one edge.
    result = VxsTimedValue(block, c, 2, h.auxCount[c], h.progressiveEdges[c], &h.edgeRgb[c]);
    if (result != kVxsOk) return result;
  }
  return Convert(block, h.edgeRgb, unit, out);
}

int vxsDarkMeasureYxy_M(CaldataBlock* block, uint16_t unit, uint32_t red, uint32_t green, uint32_t blue,
                        int16_t simultaneous, YxyMeasurement* out) {
  int result = CheckLcd(block, {4, 9, 19, 20, 22, 23, 24, 25});
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  // Each number must not exceed 255, because the cast would turn 256 into 0.
  const uint8_t numbers[3] = {uint8_t(red), uint8_t(green), uint8_t(blue)};
  if (simultaneous != 0) {
    // The caller's numbers are used directly, without the trial run and second run of the other
    // methods.
    for (int c = 0; c < 3; ++c) h.edgeNumber[c] = numbers[c];
    if ((result = VxsMeasureEdges(block, h.edgeNumber, h.edgeCount)) != kVxsOk) return result;
    result = EdgeValues(block, 2, h.edgeCount, h.edgeNumber, h.edgeRgb);
    return result != kVxsOk ? result : Convert(block, h.edgeRgb, unit, out);
  }
  // Here the channels are timed one after another by periods, and conversion starts only when all
  // three have succeeded.
  for (int c = 0; c < 3; ++c) {
    h.periodNumber[c] = numbers[c];
    if ((result = kPeriodCommands[c](block, &h.periodCount[c], numbers[c])) != kVxsOk) return result;
  }
  result = EdgeValues(block, 1, h.periodCount, h.periodNumber, h.periodRgb);
  return result != kVxsOk ? result : Convert(block, h.periodRgb, unit, out);
}
