// Measuring and keeping the instruments' dark signal: per channel in the
// block and the EEPROM, or inside the Sigma instruments.
#include <cmath>

#include "colorimeter/measure_support.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// The highest mean dark value that vxsSetLCDDarkCurrentSim_M accepts; exactly 2.0 still passes.
constexpr double kDarkLimit = 2.0;
using PeriodRead = int (*)(CaldataBlock*, uint32_t*, uint8_t);

int CheckDark(const CaldataBlock* block, std::initializer_list<int> types) {
  // An unopened instrument is reported before an unsupported type.
  if (!block->header.isOpen) return kVxsNotOpen;
  return VxsTypeIn(block, types) ? kVxsOk : kVxsUnsupportedType;
}

int Count(const CaldataBlock* block) { return block->header.darkMeasurementCount; }

// Stores red, green and blue in turn (EEPROM and block).
int StoreThree(CaldataBlock* block, const double* dark) {
  // A failed write ends the loop with the earlier channels already stored.
  for (int c = 0; c < 3; ++c) {
    int result = VxsStoreDarkValue(block, c, dark[c]);
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}

int SigmaDark(CaldataBlock* block, int16_t count) {
  // The instrument's dark values are set to zero first, so the readings are taken with none in
  // force. If a reading then fails, they stay at zero.
  int result = SigmaSetDarkCurrent_M(block, 0, 0, 0);
  if (result != kVxsOk) return result;
  double sums[3] = {};
  for (int i = 0; i < count; ++i) {
    uint32_t counts[3];
    if ((result = VxsReadChannels(block, counts)) != kVxsOk) return result;
    for (int c = 0; c < 3; ++c) sums[c] += counts[c];
  }
  uint32_t rounded[3];
  for (int c = 0; c < 3; ++c) {
    // A count of 0 or less skips the loop and stores zeros. Otherwise the mean is rounded to the
    // nearest count: a sum of 7 over 2 readings is 3.5 and becomes 4.
    double mean = count > 0 ? sums[c] / count : 0;
    rounded[c] = mean >= 0 ? uint32_t(std::trunc(mean + 0.5)) : 0;
  }
  return SigmaSetDarkCurrent_M(block, rounded[0], rounded[1], rounded[2]);
}

// Averages `count` readings of one LCD luminance method and keeps the mean
// as the single dark current.
int LuminanceDark(CaldataBlock* block, int (*measure)(CaldataBlock*, double*)) {
  ChromaResetCalHeaderMeasData_M(block);
  int count = Count(block);
  if (count < 1) return kVxsOutOfRange;
  // Nothing is stored until all readings succeeded, so a failure midway keeps the old dark
  // current.
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    double value = 0;
    int result = measure(block, &value);
    if (result != kVxsOk) return result;
    sum += value;
  }
  return VxsStoreDarkValue(block, 0, sum / count);
}

// One green period with number 1 as the single dark current.
int SinglePeriodDark(CaldataBlock* block, bool wMode, bool store) {
  CalHeader& h = block->header;
  ChromaResetCalHeaderMeasData_M(block);
  uint32_t period = 0;
  h.wEdgeNumber[0] = 1;
  int result = wMode ? ChromaMeasureGreenPeriodW_M(block, &period, 1) : ChromaMeasureGreenPeriod_M(block, &period, 1);
  if (result != kVxsOk) return result;
  // A zero period cannot be inverted. Otherwise, for example, 2,000,000 ticks at 1e-6 s last 2 s
  // and give 0.5.
  if (period == 0) return kVxsNoSignal;
  double value = 1 / (double(period) * h.periodClock);
  if (store) return VxsStoreDarkValue(block, 0, value);
  // Without store the value lives in the block alone and the EEPROM keeps its old one.
  h.darkCurrent[0] = value;
  return kVxsOk;
}

}  // namespace

int vxsSetDarkCurrent_M(CaldataBlock* block, int16_t count) {
  if (!block->header.isOpen) return kVxsNotOpen;
  // The count argument matters to types 10, 11 and 12 alone; the other paths take
  // darkMeasurementCount from the header.
  if (VxsTypeIn(block, {10, 11, 12})) return SigmaDark(block, count);
  if (VxsTypeIn(block, {4, 9, 18, 19, 20, 22, 25})) return vxsSetLCDDarkCurrentSim_M(block);
  if (VxsTypeIn(block, {5, 6, 13, 14})) return vxsSetGammaPlusDarkCurrentEdge_M(block);
  return kVxsUnsupportedType;
}

int vxsSetDarkCurrentEx_M(CaldataBlock* block) {
  if (!block->header.isOpen) return kVxsNotOpen;
  // Old measurement results are cleared here even when the type turns out to be unsupported.
  ChromaResetCalHeaderMeasData_M(block);
  if (VxsTypeIn(block, {10, 11, 12})) return SigmaDark(block, block->header.darkMeasurementCount);
  if (VxsTypeIn(block, {4, 9, 18, 19, 20, 22, 23, 24, 25})) return vxsSetLCDDarkCurrentSim_M(block);
  if (VxsTypeIn(block, {5, 6, 13, 14})) return vxsSetGammaPlusDarkCurrentEdge_M(block);
  if (block->header.calibratorType == 21) return vxsChannel1SetDarkCurrent_M(block);
  return kVxsUnsupportedType;
}

int vxsSetChromaDarkCurrent_M(CaldataBlock* block) { return vxsSetLCDDarkCurrentSim_M(block); }
int vxsSetLCDDarkCurrent_M(CaldataBlock* block) { return vxsSetLCDDarkCurrentSim_M(block); }

// The edge method checks the limit before anything is written: a dark
// signal above 2.0 leaves the EEPROM and the block's dark current as they were.
int vxsSetLCDDarkCurrentSim_M(CaldataBlock* block) {
  int result = CheckDark(block, {4, 9, 19, 20, 22, 23, 24, 25});
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  if (Count(block) < 1) return kVxsOutOfRange;
  // edgeRgb collects the sum over the passes and so has to start at zero.
  ChromaResetCalHeaderMeasData_M(block);
  const uint8_t ones[3] = {1, 1, 1};
  for (int i = 0; i < Count(block); ++i) {
    // One call measures the edges of all three channels, with number 1 for each.
    if ((result = VxsMeasureEdges(block, ones, h.edgeCount)) != kVxsOk) return result;
    for (int c = 0; c < 3; ++c) {
      // The edge count is doubled to stand for a full period. With channelTime 0.5 s, 500,000
      // ticks at 1e-6 s make 1 s and add 0.5.
      double doubled = 2.0 * h.edgeCount[c];
      h.edgeRgb[c] = h.edgeCount[c] == 0 ? 0 : h.edgeRgb[c] + h.channelTime[c] / (doubled * h.periodClock);
    }
  }
  double dark[3];
  for (int c = 0; c < 3; ++c) {
    dark[c] = h.edgeRgb[c] / Count(block);
    if (dark[c] > kDarkLimit) return kVxsDarkTooHigh;
  }
  return StoreThree(block, dark);
}

int vxsSetLCDDarkCurrentSeq_M(CaldataBlock* block) {
  int result = CheckDark(block, {4, 9, 19, 20, 22, 25});
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  if (Count(block) < 1) return kVxsOutOfRange;
  ChromaResetCalHeaderMeasData_M(block);
  // The table is in channel order, so c selects the read, its count and its channelTime alike.
  const PeriodRead reads[3] = {ChromaMeasureRedPeriod_M, ChromaMeasureGreenPeriod_M, ChromaMeasureBluePeriod_M};
  for (int i = 0; i < Count(block); ++i) {
    for (int c = 0; c < 3; ++c) {
      if ((result = reads[c](block, &h.periodCount[c], 1)) != kVxsOk) return result;
      // A channel without signal ends the whole measurement here, before anything is stored. No
      // upper limit is applied to the means.
      if (h.periodCount[c] == 0) return kVxsNoSignal;
      h.periodRgb[c] += h.channelTime[c] / (h.periodCount[c] * h.periodClock);
    }
  }
  double dark[3];
  for (int c = 0; c < 3; ++c) dark[c] = h.periodRgb[c] / Count(block);
  return StoreThree(block, dark);
}

int vxsSetGammaPlusDarkCurrent_M(CaldataBlock* block) { return vxsSetGammaPlusDarkCurrentEdge_M(block); }

int vxsSetGammaPlusDarkCurrentEdge_M(CaldataBlock* block) {
  int result = CheckDark(block, {6, 13, 14, 21});
  // Each reading may itself take two measurements, since ChromaMeasureLCDLumEdge_M can repeat with
  // a larger number.
  return result != kVxsOk ? result : LuminanceDark(block, ChromaMeasureLCDLumEdge_M);
}

int vxsSetGammaPlusDarkCurrentPeriod_M(CaldataBlock* block) {
  int result = CheckDark(block, {6, 13, 14});
  return result != kVxsOk ? result : LuminanceDark(block, ChromaMeasureLCDLumPeriod_M);
}

int vxsSetLCDLumDarkCurrent_M(CaldataBlock* block) {
  int result = CheckDark(block, {8});
  return result != kVxsOk ? result : SinglePeriodDark(block, false, true);
}

int vxsSetLCDGammaDarkCurrent_M(CaldataBlock* block) {
  int result = CheckDark(block, {5});
  // The last flag is false, so the type 5 dark current is set in the block only.
  return result != kVxsOk ? result : SinglePeriodDark(block, false, false);
}

int vxsChannel1SetDarkCurrent_M(CaldataBlock* block) {
  int result = CheckDark(block, {21});
  // Type 21 uses the W form of the green period read, and its result goes to the EEPROM as well.
  return result != kVxsOk ? result : SinglePeriodDark(block, true, true);
}

int vxsGetDarkCurrentEx_M(CaldataBlock* block, double* dark) {
  if (!block->header.isOpen) return kVxsNotOpen;
  const CalHeader& h = block->header;
  // Three values are written for these types and one for the single-channel group below, both from
  // the header without asking the instrument.
  if (VxsTypeIn(block, {4, 9, 18, 19, 20, 22, 23, 24, 25})) {
    for (int c = 0; c < 3; ++c) dark[c] = h.darkCurrent[c];
    return kVxsOk;
  }
  if (VxsTypeIn(block, {5, 6, 13, 14, 21})) {
    dark[0] = h.darkCurrent[0];
    return kVxsOk;
  }
  if (!VxsTypeIn(block, {10, 11, 12})) return kVxsUnsupportedType;
  // The whole counts are widened to double only on success, so dark is untouched after an error.
  uint32_t counts[3];
  int result = vxsGetDarkCurrent_M(block, &counts[0], &counts[1], &counts[2]);
  if (result == kVxsOk)
    for (int c = 0; c < 3; ++c) dark[c] = counts[c];
  return result;
}

int vxsGetDarkCurrent_M(CaldataBlock* block, uint32_t* red, uint32_t* green, uint32_t* blue) {
  int result = CheckDark(block, {11, 12});
  return result != kVxsOk ? result : SigmaGetDarkCurrent_M(block, red, green, blue);
}
