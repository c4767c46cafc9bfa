// Display refresh, integration time, periods per integration, the LCD
// target time and the averaging counts of a block.
#include <cmath>

#include "colorimeter/measure_support.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// VxsTypeIn tests a block's calibrator type against these lists, so a type missing from one gets
// kVxsUnsupportedType before any command is sent.
const std::initializer_list<int> kRefreshTypes = {3, 4, 7, 9, 10, 11, 16, 17, 19, 20, 23, 24};
const std::initializer_list<int> kIntegrationTypes = {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 16, 19, 20, 21, 22, 23, 24, 25};
const std::initializer_list<int> kPeriodTypes = {4, 6, 9, 13, 14, 19, 20, 22, 23, 24, 25};

// The open check comes first, so a closed block gives kVxsNotOpen whatever its type.
int CheckOpenAndType(const CaldataBlock* block, std::initializer_list<int> types) {
  if (!block->header.isOpen) return kVxsNotOpen;
  return VxsTypeIn(block, types) ? kVxsOk : kVxsUnsupportedType;
}

// Rounds halves up for the non-negative tick counts used here: 2.5 becomes 3 and 2.4 becomes 2.
uint32_t Rounded(double value) { return uint32_t(std::trunc(value + 0.5)); }

// The high-resolution period command counts in steps of its own.
constexpr double kHighResStep = 25e-6;

// Sum of the period readings in seconds; 0 when one saw no refresh.  The
// plain command counts period-clock ticks, the high-resolution one 25 us.
int ReadPeriods(CaldataBlock* block, double* sum, int* readings) {
  CalHeader& h = block->header;
  *sum = 0;
  *readings = h.refreshMeasurementCount > 0 ? h.refreshMeasurementCount : 1;
  // At least one reading is taken even when the stored count is zero or negative, which also keeps
  // the callers' division by readings valid.
  for (int i = 0; i < *readings; ++i) {
    uint32_t period = 0;
    int result = h.calibratorType == 3 ? ChromaMeasurePeriod_M(block, &period)
                                       : ChromaMeasurePeriodHighRes_M(block, &period);
    if (result != kVxsOk) return result;
    // One zero period discards the readings before it and still returns kVxsOk, so callers must
    // test the sum for 0 to recognise a display without refresh.
    if (period == 0) {
      *sum = 0;
      return kVxsOk;
    }
    *sum += period * (h.calibratorType == 3 ? h.periodClock : kHighResStep);
  }
  return kVxsOk;
}

// Type 10 takes the period in integration-clock ticks, type 11 takes the stored refreshFrequency,
// and other types need no command. Callers must therefore store the new frequency before calling
// this.
int SetPll(CaldataBlock* block, double periodTicks) {
  CalHeader& h = block->header;
  if (h.calibratorType == 10) return SigmaSetPLLPeriod_M(block, Rounded(periodTicks));
  if (h.calibratorType == 11) return SigmaSetPLLPeriodEx_M(block, h.refreshFrequency);
  return kVxsOk;
}

int SetTicksForPeriods(CaldataBlock* block, double period, uint16_t periods) {
  CalHeader& h = block->header;
  h.periodsPerIntegration = periods;
  h.refreshFlags |= 1;
  // Rounding comes last so that its error is not multiplied by the period count. With a 1 us
  // clock, 100 periods at 60 Hz give 1666667 ticks; rounding one period first would give 1666700.
  return ChromaSetIntegrationTime_M(block, Rounded(period / h.integrationClock * periods));
}

}  // namespace

int vxsMeasMonFreqAndSetIntTime_M(CaldataBlock* block, uint16_t periods, double* frequency) {
  int result = CheckOpenAndType(block, kRefreshTypes);
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  // Zero asks for the default of 100 periods, about 1.67 s at 60 Hz.
  if (periods == 0) periods = 100;
  double sum = 0;
  int readings = 0;
  if ((result = ReadPeriods(block, &sum, &readings)) != kVxsOk) return result;
  if (sum == 0) {
    *frequency = 0;
    // Without a refresh, bit 1 is cleared and the integration time is still set, from the last
    // stored frequency or from 60 Hz if there is none. kVxsNoRefresh is returned only when that
    // command succeeds; otherwise its own error is.
    h.refreshFlags &= uint16_t(~2u);
    double period = h.refreshFrequency != 0 ? 1 / h.refreshFrequency : 1.0 / 60;
    result = SetTicksForPeriods(block, period, periods);
    return result != kVxsOk ? result : kVxsNoRefresh;
  }
  // The mean period gives the frequency: two high-resolution readings of 667 steps are 0.016675 s
  // each, so about 59.97 Hz.
  double period = sum / readings;
  *frequency = h.refreshFrequency = 1 / period;
  // Bit 1 records that a refresh was measured, while bit 0, set in SetTicksForPeriods, records
  // that the integration time was derived from a period count.
  h.refreshFlags |= 2;
  if ((result = SetTicksForPeriods(block, period, periods)) != kVxsOk) return result;
  return SetPll(block, period / h.integrationClock);
}

// Measures as vxsMeasMonFreqAndSetIntTime_M does but leaves the integration time and refreshFlags
// alone. When no refresh is seen, the stored refreshFrequency is kept.
int vxsMeasureMonitorFrequency_M(CaldataBlock* block, double* frequency) {
  int result = CheckOpenAndType(block, kRefreshTypes);
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  double sum = 0;
  int readings = 0;
  if ((result = ReadPeriods(block, &sum, &readings)) != kVxsOk) return result;
  if (sum == 0) {
    *frequency = 0;
    return kVxsNoRefresh;
  }
  double period = sum / readings;
  *frequency = h.refreshFrequency = 1 / period;
  return SetPll(block, period / h.integrationClock);
}

int vxsSetIntegrationTime_M(CaldataBlock* block, double seconds) {
  int result = CheckOpenAndType(block, kIntegrationTypes);
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  // The negated comparisons also reject NaN, for which every ordering test is false. The upper
  // limit keeps the tick count within 32 bits before it is converted.
  if (!(seconds >= 0) || !(h.integrationClock > 0) || seconds / h.integrationClock > 4294967295.0) return kVxsOutOfRange;
  result = ChromaSetIntegrationTime_M(block, Rounded(seconds / h.integrationClock));
  // Bit 0 is cleared only once the instrument has accepted the time, which then no longer follows
  // from periodsPerIntegration.
  if (result == kVxsOk) h.refreshFlags &= uint16_t(~1u);
  return result;
}

int vxsGetIntegrationTime_M(CaldataBlock* block, double* seconds) {
  int result = CheckOpenAndType(block, kIntegrationTypes);
  if (result != kVxsOk) return result;
  uint32_t ticks = 0;
  result = ChromaGetIntegrationTime_M(block, &ticks);
  // The time comes back from whole ticks, so it can differ from the requested one by up to half a
  // tick.
  if (result == kVxsOk) *seconds = ticks * block->header.integrationClock;
  return result;
}

int vxsSetNumPeriodsToMeasure_M(CaldataBlock* block, uint16_t periods) {
  int result = CheckOpenAndType(block, kPeriodTypes);
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  // A new count clears bit 0 because the integration time set earlier was not derived from it.
  // Setting the same count again keeps the bit, and no command is sent either way.
  if (periods != h.periodsPerIntegration) {
    h.periodsPerIntegration = periods;
    h.refreshFlags &= uint16_t(~1u);
  }
  return kVxsOk;
}

int vxsGetNumPeriodsToMeasure_M(CaldataBlock* block, uint16_t* periods) {
  int result = CheckOpenAndType(block, kPeriodTypes);
  if (result == kVxsOk) *periods = block->header.periodsPerIntegration;
  return result;
}

int vxsSetLCDTargetTime_M(CaldataBlock* block, double seconds) {
  // The target is kept in clockFrequency as a number of period-clock ticks; the getter multiplies
  // by periodClock again, so both calls need the same periodClock.
  block->header.clockFrequency = seconds / block->header.periodClock;
  return kVxsOk;
}

int vxsGetLCDTargetTime_M(CaldataBlock* block, double* seconds) {
  *seconds = block->header.clockFrequency * block->header.periodClock;
  return kVxsOk;
}

int vxsSetNumMeasToAvg_M(CaldataBlock* block, int16_t count) {
  // Only the type is checked here and in the other averaging and dark-count calls, not isOpen; the
  // value is just stored in the block.
  if (!VxsTypeIn(block, {10, 11, 12})) return kVxsUnsupportedType;
  block->header.averagingCount = count;
  return kVxsOk;
}

int vxsGetNumMeasToAvg_M(CaldataBlock* block, int16_t* count) {
  if (!VxsTypeIn(block, {10, 11, 12})) return kVxsUnsupportedType;
  *count = block->header.averagingCount;
  return kVxsOk;
}

int vxsSetNumDarkMeas_M(CaldataBlock* block, int16_t count) {
  if (!VxsTypeIn(block, {10, 11, 12})) return kVxsUnsupportedType;
  block->header.darkMeasurementCount = count;
  return kVxsOk;
}

int vxsSigmaSetNumDarkMeas_M(CaldataBlock* block, int16_t count) { return vxsSetNumDarkMeas_M(block, count); }

int vxsGetNumDarkMeas_M(CaldataBlock* block, int16_t* count) {
  if (!VxsTypeIn(block, {10, 11, 12})) return kVxsUnsupportedType;
  *count = block->header.darkMeasurementCount;
  return kVxsOk;
}
