// Luminance of every family: colorimeters through their Y, luminance
// meters through their factor, wide-range meters through the range that
// fits, the single-channel instrument through its coefficients.
#include <cmath>

#include "colorimeter/measure_support.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// Upper limit for the periods in one reading; Channel1Periods also falls back to it when the first
// count is zero.
constexpr uint16_t kMaxChannel1Periods = 2000;
constexpr double kChannel1Clock = 0.000001;
constexpr int kChannel1Indexes = 4;

// Gate in front of the measuring exports. A closed block is reported before an unsuitable type,
// and the reset runs only once both tests pass, so a refused call leaves the block as it was.
// Exports that call one another pass the gate again, so the inner type list must hold the types
// the outer one sends there.
int CheckMeasure(CaldataBlock* block, std::initializer_list<int> types) {
  if (!block->header.isOpen) return kVxsNotOpen;
  if (!VxsTypeIn(block, types)) return kVxsUnsupportedType;
  return ChromaResetCalHeaderMeasData_M(block);
}

double Clamped(double value) { return value < 0 ? 0 : value; }

// f0, f1, f2 in the order of the channels they multiply.
void WideRangeFactors(const CaldataBlock* block, double* f) {
  // Stored factors 0 and 1 change places here. WideRange, ChooseRange and
  // vxsReturnWRLumCalFactors_M all depend on this order.
  f[0] = block->header.wideRangeFactor[1];
  f[1] = block->header.wideRangeFactor[0];
  f[2] = block->header.wideRangeFactor[2];
}

// Yields all three luminances before any unit scaling; the callers apply the unit themselves.
int WideRange(CaldataBlock* block, double* luminances) {
  double c[3], f[3];
  int result = ChromaMeasureRGBScaled_M(block, c);
  if (result != kVxsOk) return result;
  WideRangeFactors(block, f);
  for (int k = 0; k < 3; ++k) luminances[k] = c[k] * f[k];
  return kVxsOk;
}

// The range whose reading is trusted: the most sensitive one that has not
// fallen below the next by more than that one's factor.
int ChooseRange(const double* l, const double* f) {
  // With l = {50, 48, 40} and f = {5, 3, 1}, 40 is below 48 - 3, so range 2 is passed over; 48 is
  // not below 50 - 5, so the result is 1.
  if (l[2] >= l[1] - f[1]) return 2;
  return l[1] >= l[0] - f[0] ? 1 : 0;
}

// One count of the single-channel instrument (W-mode red with selector 0,
// then green).
int Channel1Count(CaldataBlock* block, uint32_t* count) {
  // The red value is dropped, but a failed red reading still ends the count before green is read.
  uint32_t discarded = 0;
  int result = ChromaMeasureRedChannelW_M(block, 0, &discarded);
  return result != kVxsOk ? result : ChromaMeasureGreenChannel_M(block, count);
}

// Measures one period first, then repeats with as many periods as bring the span close to
// clockFrequency ticks. wEdgeNumber[0] always holds the number that belongs to edgeCount[0],
// because Channel1PeriodValue divides one by the other.
int Channel1Periods(CaldataBlock* block, double half) {
  CalHeader& h = block->header;
  h.wEdgeNumber[0] = 1;
  int result = ChromaMeasureGreenPeriodW_M(block, &h.edgeCount[0], 1);
  if (result != kVxsOk) return result;
  double span = half * h.edgeCount[0];
  // A single period that already fills the span is long enough, so the first reading stands with
  // number 1.
  if (span >= h.clockFrequency) return kVxsOk;
  // For a clock frequency of 1000000, a count of 20000 and half 0.5, the span is 10000 and n =
  // trunc(100.5) = 100. A zero count gives n = 0, which avoids the division and leads to the limit
  // below.
  double n = span > 0 ? std::trunc(h.clockFrequency / span + 0.5) : 0;
  // One period has just been measured, so a second reading would only repeat it.
  if (n == 1) return kVxsOk;
  h.wEdgeNumber[0] = n > kMaxChannel1Periods || n == 0 ? kMaxChannel1Periods : uint16_t(n);
  return ChromaMeasureGreenPeriodW_M(block, &h.edgeCount[0], h.wEdgeNumber[0]);
}

int Channel1PeriodValue(CaldataBlock* block) {
  CalHeader& h = block->header;
  // A zero count would make the reciprocal below a division by zero.
  if (h.edgeCount[0] == 0) return kVxsNoSignal;
  // A count of 2000 over 10 periods with a period clock of 0.000001 gives 0.5 * 200 = 100 ticks,
  // or 0.0001, whose reciprocal is 10000 before the dark current comes off.
  double v = 1 / ((0.5 * h.edgeCount[0] / h.wEdgeNumber[0]) * h.periodClock) - h.darkCurrent[0];
  // scaledRgb[0] is set along with edgeRgb[0] because vxsChannel1Measure_M takes its reading from
  // there in every mode.
  h.edgeRgb[0] = h.scaledRgb[0] = v > 0 ? v : kVxsValueFloor;
  return kVxsOk;
}

// Modes 1 and 2 time periods only and mode 3 counts only. Any other mode counts first and turns to
// period timing when the count is low; vxsChannel1Measure_M lets only 5 through for that.
int Channel1Value(CaldataBlock* block, int32_t mode) {
  CalHeader& h = block->header;
  if (mode == 1 || mode == 2) {
    int result = Channel1Periods(block, 0.5);
    return result != kVxsOk ? result : Channel1PeriodValue(block);
  }
  int result = Channel1Count(block, &h.channelCount[0]);
  if (result != kVxsOk) return result;
  if (h.integrationTicks == 0) return kVxsNoIntegrationTime;
  double rate = h.channelCount[0] / (h.integrationTicks * kChannel1Clock);
  double v = rate - h.darkCurrent[0];
  h.scaledRgb[0] = v > 0 ? v : kVxsValueFloor;
  if (mode == 3) return kVxsOk;
  // With 1000 periods per integration a count of 751 is kept, while 750 goes on to the period
  // measurement, which overwrites scaledRgb[0].
  if (h.channelCount[0] > std::trunc(0.75 * h.periodsPerIntegration)) {
    h.scaledRgb[0] = rate;
    return kVxsOk;
  }
  result = Channel1Periods(block, 1.0);
  return result != kVxsOk ? result : Channel1PeriodValue(block);
}

// The LCD luminance methods: V minus the dark current, clamped, times the
// luminance factor.
int LcdLuminance(CaldataBlock* block, int (*measure)(CaldataBlock*, double*), double* stored, uint16_t unit,
                 double* luminance) {
  // The value kept in the block has the dark current removed but neither luminance factor nor unit
  // applied. A failed measurement leaves both the stored field and the caller's result unchanged.
  double value = 0;
  int result = measure(block, &value);
  if (result != kVxsOk) return result;
  *stored = Clamped(value - block->header.darkCurrent[0]);
  *luminance = VxsUnitScaled(block->header.luminanceFactor * *stored, unit, kVxsUnitFactor);
  return kVxsOk;
}

// One count of a luminance meter over the integration time, dark current
// subtracted and clamped.
int MeterCount(CaldataBlock* block, double* value) {
  CalHeader& h = block->header;
  // Types 13 and 14 are read through red, the others through green, yet the count lands in
  // channelCount[0] either way, where vxsAutoMeasureLuminance_M looks for it.
  bool red = VxsTypeIn(block, {13, 14});
  int result = red ? ChromaMeasureRedChannel_M(block, &h.channelCount[0])
                   : ChromaMeasureGreenChannel_M(block, &h.channelCount[0]);
  if (result != kVxsOk) return result;
  if (h.integrationTicks == 0) return kVxsNoIntegrationTime;
  *value = h.scaledRgb[0] = Clamped(h.channelCount[0] / (h.integrationTicks * h.integrationClock) - h.darkCurrent[0]);
  return kVxsOk;
}

}  // namespace

// Each family has its own path to an unscaled value, and the unit is applied once at the end. The
// two branches that hand the unit to another export return directly, since falling through would
// scale twice.
int vxsMeasureLuminance_M(CaldataBlock* block, uint16_t unit, double* luminance) {
  int result = CheckMeasure(block, {2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 16, 19, 20, 21, 22, 23, 25});
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  double value = 0;
  if (VxsTypeIn(block, {2, 3, 4, 10, 11, 12, 19, 23})) {
    double xyz[3];
    if ((result = ChromaMeasureXYZ_M(block, xyz)) != kVxsOk) return result;
    value = xyz[1];
  } else if (VxsTypeIn(block, {6, 13, 14})) {
    double raw[3];
    if ((result = vxsMeasureRawDataScaled_M(block, raw)) != kVxsOk) return result;
    // For these types only raw[0] is filled; the other two elements stay unset and must not be
    // read.
    value = h.luminanceFactor * raw[0];
  } else if (VxsTypeIn(block, {7, 16})) {
    double l[3], f[3];
    if ((result = WideRange(block, l)) != kVxsOk) return result;
    WideRangeFactors(block, f);
    // The chosen range is kept in the header as well, so it can be seen which of the three
    // readings was used.
    h.wideRangeIndex = ChooseRange(l, f);
    value = l[h.wideRangeIndex];
  } else if (h.calibratorType == 21) {
    return vxsChannel1Measure_M(block, unit, 3, 3, luminance);
  } else {
    // Types 9, 20, 22 and 25 arrive here.
    YxyMeasurement m{};
    if ((result = vxsMeasureLCDYxy_M(block, unit, &m)) != kVxsOk) return result;
    *luminance = m.Y;
    return kVxsOk;
  }
  *luminance = VxsUnitScaled(value, unit, kVxsUnitFactor);
  return kVxsOk;
}

// Counts over the integration time first and switches to edge timing when the count is too low to
// be precise. Type 21 makes the same choice inside Channel1Value through mode 5.
int vxsAutoMeasureLuminance_M(CaldataBlock* block, uint16_t unit, double* luminance) {
  int result = CheckMeasure(block, {6, 13, 14, 21});
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  if (h.calibratorType == 21) return vxsChannel1Measure_M(block, unit, 5, 3, luminance);
  double value = 0;
  if ((result = MeterCount(block, &value)) != kVxsOk) return result;
  // With 400 periods per integration, a count of 300 or less is measured again by edges, and 301
  // is used as it is.
  if (h.channelCount[0] <= std::trunc(0.75 * h.periodsPerIntegration)) {
    return LcdLuminance(block, ChromaMeasureLCDLumEdge_M, &h.edgeRgb[0], unit, luminance);
  }
  *luminance = VxsUnitScaled(h.luminanceFactor * value, unit, kVxsUnitFactor);
  return kVxsOk;
}

// Returns all three ranges without choosing one, so the caller needs room for three values.
int vxsMeasureWRLuminance_M(CaldataBlock* block, uint16_t unit, double* luminances) {
  int result = CheckMeasure(block, {7, 16});
  if (result != kVxsOk) return result;
  double l[3];
  if ((result = WideRange(block, l)) != kVxsOk) return result;
  for (int k = 0; k < 3; ++k) luminances[k] = VxsUnitScaled(l[k], unit, kVxsUnitFactor);
  return kVxsOk;
}

int vxsMeasureLCDLuminance_M(CaldataBlock* block, uint16_t unit, double* luminance) {
  return vxsMeasureLCDLuminanceEdge_M(block, unit, luminance);
}

int vxsMeasureLCDLuminanceEdge_M(CaldataBlock* block, uint16_t unit, double* luminance) {
  int result = CheckMeasure(block, {6, 13, 14, 21});
  if (result != kVxsOk) return result;
  if (block->header.calibratorType == 21) return vxsChannel1Measure_M(block, unit, 1, 3, luminance);
  return LcdLuminance(block, ChromaMeasureLCDLumEdge_M, &block->header.edgeRgb[0], unit, luminance);
}

// Differs from vxsMeasureLCDLuminanceEdge_M only in the measuring call for types 6, 13 and 14;
// type 21 takes the same path in both.
int vxsMeasureLCDLuminanceEdgeEx_M(CaldataBlock* block, uint16_t unit, double* luminance) {
  int result = CheckMeasure(block, {6, 13, 14, 21});
  if (result != kVxsOk) return result;
  if (block->header.calibratorType == 21) return vxsChannel1Measure_M(block, unit, 1, 3, luminance);
  return LcdLuminance(block, ChromaMeasureLCDLumEdgeEx_M, &block->header.edgeRgb[0], unit, luminance);
}

int vxsMeasureLCDLuminancePeriod_M(CaldataBlock* block, uint16_t unit, double* luminance) {
  int result = CheckMeasure(block, {6, 13, 14});
  if (result != kVxsOk) return result;
  return LcdLuminance(block, ChromaMeasureLCDLumPeriod_M, &block->header.periodRgb[0], unit, luminance);
}

// The difference is not clamped, so a reading below the dark current comes out negative.
int vxsMeasureLCDRawDataScaled_M(CaldataBlock* block, double* value) {
  int result = CheckMeasure(block, {5, 6, 8, 13, 14});
  if (result != kVxsOk) return result;
  double edges = 0;
  if ((result = ChromaMeasureLCDLumEdgeEx_M(block, &edges)) != kVxsOk) return result;
  *value = edges - block->header.darkCurrent[0];
  return kVxsOk;
}

// Types 5, 6, 8, 13 and 14 write values[0] only; the rest go through the three-channel reading.
int vxsMeasureRawDataScaled_M(CaldataBlock* block, double* values) {
  int result = CheckMeasure(block, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 19, 20, 22, 23, 24, 25});
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  if (h.calibratorType == 8) {
    if ((result = ChromaMeasureLCDLum_M(block, &h.scaledRgb[0])) == kVxsOk) values[0] = h.scaledRgb[0];
    return result;
  }
  if (VxsTypeIn(block, {5, 6, 13, 14})) return MeterCount(block, &values[0]);
  return ChromaMeasureRGBScaled_M(block, values);
}

int vxsMeasureRawData_M(CaldataBlock* block, uint32_t* counts) {
  int result = CheckMeasure(block, {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 16, 18, 19, 20, 21, 22, 23, 24, 25});
  return result != kVxsOk ? result : ChromaMeasureRawData_M(block, counts);
}

// The index selects one of four coefficients; any other index is refused
// before anything is measured.
int vxsChannel1Measure_M(CaldataBlock* block, uint16_t unit, int32_t mode, uint16_t index, double* luminance) {
  int result = CheckMeasure(block, {21});
  if (result != kVxsOk) return result;
  if (index >= kChannel1Indexes) return kVxsOutOfRange;
  // Must be refused here, because Channel1Value would treat an unknown mode like 5.
  if (mode != 1 && mode != 2 && mode != 3 && mode != 5) return kVxsUnsupportedType;
  if ((result = Channel1Value(block, mode)) != kVxsOk) return result;
  const CalHeader& h = block->header;
  // An active calibration other than 0 uses the second group of four: index 3 then reads
  // coefficient 7 instead of 3.
  double factor = h.channelCoefficient[h.activeCalibration != 0 ? index + kChannel1Indexes : index];
  *luminance = VxsUnitScaled(factor * h.scaledRgb[0], unit, kVxsUnitFactor);
  return kVxsOk;
}

// Reads the block without measuring, so it does not require an open instrument.
int vxsReturnWRLumCalFactors_M(CaldataBlock* block, double* factors) {
  if (!VxsTypeIn(block, {7, 16})) return kVxsUnsupportedType;
  WideRangeFactors(block, factors);
  return kVxsOk;
}

int vxsReturnLumCalFactor_M(CaldataBlock* block, double* factor) {
  if (block->header.calibratorType != 8) return kVxsUnsupportedType;
  *factor = block->header.luminanceFactor;
  return kVxsOk;
}

int vxsSendGetData_M(CaldataBlock* block, uint32_t reserved, const uint8_t* packet, uint16_t length, uint8_t* reply,
                     uint16_t* replyLength) {
  return ChromaSendGetData_M(block, reserved, packet, length, reply, replyLength);
}
