// Calibrated quantities from the single commands: scaled sensor RGB, XYZ,
// averages, LCD luminance by edges and periods, conversions, the
// measurement record and the dark current's storage.
#include <cmath>
#include <cstring>

#include "colorimeter/chroma_commands.h"
#include "colorimeter/eeprom_layout.h"
#include "colorimeter/measure_support.h"
#include "colorimeter/sigma_family.h"
#include "colorimeter/transport.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// The summed-edges loop stops after this many repetitions even when the
// light never fills the target span (a dark or unplugged sensor).
constexpr int kMaxEdgeRepeats = 64;
// The number travels as a single byte, so 255 is the largest that survives the uint8_t
// conversions.
constexpr uint32_t kMaxEdgeNumber = 255;

void ZeroTriple(double* values) { values[0] = values[1] = values[2] = 0; }

// True (with zeroed outputs) when no integration time is known.
bool NoIntegrationTime(const CaldataBlock* block, double* rgb) {
  if (block->header.integrationTicks != 0) return false;
  ZeroTriple(rgb);
  return true;
}

// The value is count * channelFactor / integrationTicks. A count of 1,000 with factor 31,250 and
// 62,500 ticks gives 500, or 250 where VxsHalvesCounts holds. The ticks must not be zero, which
// the measuring methods rule out first with NoIntegrationTime.
double CountScaled(const CaldataBlock* block, int c, uint32_t count) {
  const CalHeader& h = block->header;
  double value = VxsHalvesCounts(block) ? count / 2.0 : count;
  return value * h.channelFactor[c] / h.integrationTicks;
}

// Scales the counts in channelCount as the type does.
void ScaleCounts(CaldataBlock* block, double* rgb) {
  CalHeader& h = block->header;
  for (int c = 0; c < 3; ++c) {
    if (h.calibratorType == 7) {
      // Type 7 gives counts per second of integration and uses no channel factor.
      rgb[c] = h.channelCount[c] / (h.integrationTicks * h.integrationClock);
    } else if (VxsTypeIn(block, {10, 11, 12})) {
      // A count that is negative as a signed number is replaced by 1, in the header as well as in
      // the result.
      if (int32_t(h.channelCount[c]) < 0) h.channelCount[c] = 1;
      rgb[c] = h.channelCount[c];
    } else {
      rgb[c] = CountScaled(block, c, h.channelCount[c]);
    }
    h.scaledRgb[c] = rgb[c];
  }
}

int MatrixTimes(const CaldataBlock* block, const double* rgb, double* xyz) {
  return VxsMatrixMultiply(block->header.calibrationMatrix, 3, 3, rgb, 3, 1, xyz) == kVxsOk ? kVxsOk
                                                                                           : kVxsMatrixFailed;
}

using NumberedMeasure = int (*)(CaldataBlock* block, uint32_t n, uint32_t* count);

int EdgeMeasure(CaldataBlock* block, uint32_t n, uint32_t* count) {
  return ChromaMeasureLumEdge_M(block, count, uint8_t(n));
}

int LuminancePeriodMeasure(CaldataBlock* block, uint32_t n, uint32_t* count) {
  bool red = VxsTypeIn(block, {13, 14});
  return red ? ChromaMeasureRedPeriod_M(block, count, uint8_t(n)) : ChromaMeasureGreenPeriod_M(block, count, uint8_t(n));
}

// One measurement with n = 1, then one over the number that fills the
// target span (255 after a zero count).
int MeasureWithChosenNumber(CaldataBlock* block, NumberedMeasure measure, uint32_t* count, uint32_t* n) {
  *n = 1;
  int result = measure(block, *n, count);
  if (result != kVxsOk) return result;
  // clockFrequency is the number of period clock ticks in one second, so the target is a
  // measurement about one second long. With a 1 MHz clock and a first count of 20,000, a number
  // near 50 fills it.
  double target = block->header.clockFrequency;
  // A first count that already covers the target stands, with n left at 1. A zero count goes on to
  // the choice of a larger number.
  if (*count != 0 && *count >= target) return kVxsOk;
  uint32_t chosen = VxsChooseNumber(target, *count, kMaxEdgeNumber);
  if (chosen <= 1) return kVxsOk;
  *n = chosen;
  // The second measurement overwrites the first count, so the count and n handed back belong
  // together.
  return measure(block, *n, count);
}

// 1 / ((count / n) x periodClock); -505 for a zero count.
int FrequencyOf(const CaldataBlock* block, double count, double n, double* value) {
  // A zero count cannot be inverted. Otherwise, for example, 1,000,000 ticks over 50 periods at
  // 1e-6 s are 0.02 s each, which gives 50.
  if (count == 0) return kVxsNoSignal;
  *value = 1 / ((count / n) * block->header.periodClock);
  return kVxsOk;
}

// A count taken where VxsGammaOnUsb holds weighs half as much as the others.
// ChromaMeasureLCDLumPeriod_M keeps the same ratio by halving instead of doubling.
double EdgeDoubled(const CaldataBlock* block, double count) { return VxsGammaOnUsb(block) ? count : 2 * count; }

int LcdChannel(CaldataBlock* block, int channel, double* value) {
  static const NumberedMeasure kPeriods[3] = {
      [](CaldataBlock* b, uint32_t n, uint32_t* c) { return ChromaMeasureRedPeriod_M(b, c, uint8_t(n)); },
      [](CaldataBlock* b, uint32_t n, uint32_t* c) { return ChromaMeasureGreenPeriod_M(b, c, uint8_t(n)); },
      [](CaldataBlock* b, uint32_t n, uint32_t* c) { return ChromaMeasureBluePeriod_M(b, c, uint8_t(n)); }};
  uint32_t count = 0, n = 1;
  int result = MeasureWithChosenNumber(block, kPeriods[channel], &count, &n);
  if (result != kVxsOk) return result;
  block->header.periodNumber[channel] = uint8_t(n);
  double c = channel == 0 && VxsGammaOnUsb(block) ? count / 2.0 : count;
  double frequency = 0;
  result = FrequencyOf(block, c, n, &frequency);
  if (result != kVxsOk) return result;
  // The dark current is in the same unit as the frequency. A reading below it would come out
  // negative, so the result is held at 0.
  double v = frequency - block->header.darkCurrent[channel];
  *value = v < 0 ? 0 : v;
  return kVxsOk;
}

// The three channel commands, each sent until its reply echoes its code.
int ReadChannelsUntilEcho(CaldataBlock* block, uint32_t* counts) {
  // Codes 1 to 3 fill counts[0] to counts[2]. The first failure ends the loop, so the later
  // entries stay unwritten.
  for (uint8_t code = 1; code <= 3; ++code) {
    VxsReply reply;
    int result = VxsSendUntilEcho(block, {code}, &reply);
    if (result == kVxsOk) result = VxsReplyValue32(reply, &counts[code - 1]);
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}

// Where a type keeps its dark current in the EEPROM; 0 when it keeps none.
uint8_t DarkAddress(const CaldataBlock* block) {
  // This is the address of channel 0. Each further channel lies 4 bytes on, the size of a float,
  // so the three-channel types use 103, 107 and 111.
  if (VxsTypeIn(block, {4, 5, 6, 8, 9, 13, 19, 20, 21, 22, 23, 24, 25})) return 103;
  return block->header.calibratorType == 14 ? 44 : 0;
}

}  // namespace

// Callers check the type beforehand, because DarkAddress gives 0 for a type that keeps no dark
// current and the write would go there.
int VxsStoreDarkValue(CaldataBlock* block, int channel, double value) {
  // The value is narrowed once and used throughout, so the header, the EEPROM image and the write
  // to the instrument all get the same float.
  float stored = float(value);
  block->eeprom.eepromDarkCurrent[channel] = stored;
  uint8_t base = DarkAddress(block);
  int result = VxsWriteEepromFloat(block, uint8_t(base + 4 * channel), stored);
  if (result != kVxsOk) return result;
  // The header takes the value only after the write succeeded, so a failure leaves the working
  // dark current unchanged.
  block->header.darkCurrent[channel] = stored;
  return kVxsOk;
}

// How much of counts is filled depends on the type: three entries for the channel reads and type
// 16, but only counts[0] for types 5, 6 and 21.
int ChromaMeasureRawData_M(CaldataBlock* block, uint32_t* counts) {
  uint32_t previous = 0;
  VxsSetMeasurementTimeout(block, &previous);
  int result = kVxsOk;
  if (VxsTypeIn(block, {2, 3, 4, 7, 19, 20, 22, 25})) {
    result = VxsReadChannels(block, counts);
  } else if (block->header.calibratorType == 16) {
    result = ReadChannelsUntilEcho(block, counts);
  } else if (VxsTypeIn(block, {5, 6})) {
    result = ChromaMeasureGreenChannel_M(block, &counts[0]);
  } else if (block->header.calibratorType == 21) {
    // Type 21 measures red first and drops the count, but a failure there still ends the
    // measurement.
    uint32_t discarded = 0;
    result = ChromaMeasureRedChannel_M(block, &discarded);
    if (result == kVxsOk) result = ChromaMeasureGreenChannel_M(block, &counts[0]);
  } else {
    result = kVxsUnsupportedType;  // no raw counts to give: nothing was written
  }
  // Every path comes through here, so a failed or unsupported measurement does not leave the
  // measurement time-out in force.
  VxsSetReadTimeout(block, 3);
  return result;
}

int ChromaMeasureRGBScaled_M(CaldataBlock* block, double* rgb) {
  CalHeader& h = block->header;
  if (NoIntegrationTime(block, rgb)) return kVxsNoIntegrationTime;
  int result = VxsReadChannels(block, h.channelCount);
  if (result != kVxsOk) return result;
  ScaleCounts(block, rgb);
  return kVxsOk;
}

int ChromaMeasureRGBScaledEx_M(CaldataBlock* block, double* rgb) { return ChromaMeasureRGBScaled_M(block, rgb); }

int ChromaMeasureRGBScaledW_M(CaldataBlock* block, double* rgb) {
  CalHeader& h = block->header;
  // The type is checked before the integration time, so an unsupported type leaves rgb untouched
  // while a missing time zeroes it.
  if (!VxsTypeIn(block, {19, 20, 22, 23, 24, 25})) return kVxsUnsupportedType;
  if (NoIntegrationTime(block, rgb)) return kVxsNoIntegrationTime;
  int result = ChromaMeasureRedChannelW_M(block, 1, &h.channelCount[0]);
  if (result == kVxsOk) result = ChromaMeasureGreenChannel_M(block, &h.channelCount[1]);
  if (result == kVxsOk) result = ChromaMeasureBlueChannel_M(block, &h.channelCount[2]);
  if (result != kVxsOk) return result;
  for (int c = 0; c < 3; ++c) rgb[c] = h.scaledRgb[c] = CountScaled(block, c, h.channelCount[c]);
  return kVxsOk;
}

int ChromaMeasureRGBbyPeriodScaled_M(CaldataBlock* block, double* rgb, uint8_t nR, uint8_t nG, uint8_t nB) {
  CalHeader& h = block->header;
  if (h.integrationTicks == 0) return kVxsNoIntegrationTime;
  const uint8_t n[3] = {nR, nG, nB};
  memcpy(h.periodNumber, n, 3);
  int result = ChromaMeasureRedPeriod_M(block, &h.periodCount[0], nR);
  if (result == kVxsOk) result = ChromaMeasureGreenPeriod_M(block, &h.periodCount[1], nG);
  if (result == kVxsOk) result = ChromaMeasureBluePeriod_M(block, &h.periodCount[2], nB);
  if (result != kVxsOk) return result;
  // Each value is channelTime over the length of one period. With channelTime 0.005 s, 20,000
  // ticks over 2 periods at 1e-6 s are 0.01 s each and give 0.5. A zero count returns after the
  // earlier channels were already written.
  for (int c = 0; c < 3; ++c) {
    if (h.periodCount[c] == 0) return kVxsNoSignal;
    rgb[c] = h.periodRgb[c] = h.channelTime[c] / ((double(h.periodCount[c]) / n[c]) * h.periodClock);
  }
  return kVxsOk;
}

int ChromaMeasureRGBAvg_M(CaldataBlock* block, double* rgb) {
  CalHeader& h = block->header;
  if (NoIntegrationTime(block, rgb)) return kVxsNoIntegrationTime;
  if (h.averagingCount < 1) return kVxsOutOfRange;
  // scaledRgb serves as the running sum and has to start at zero. The mean is one of plain counts:
  // no channelFactor or halving is applied to it.
  ZeroTriple(h.scaledRgb);
  for (int i = 0; i < h.averagingCount; ++i) {
    int result = VxsReadChannels(block, h.channelCount);
    if (result != kVxsOk) return result;
    for (int c = 0; c < 3; ++c) h.scaledRgb[c] += h.channelCount[c];
  }
  for (int c = 0; c < 3; ++c) rgb[c] = h.scaledRgb[c] /= h.averagingCount;
  return kVxsOk;
}

int ChromaMeasureXYZ_M(CaldataBlock* block, double* xyz) {
  double rgb[3];
  int result = ChromaMeasureRGBScaled_M(block, rgb);
  return result != kVxsOk ? result : MatrixTimes(block, rgb, xyz);
}

int ChromaMeasureXYZW_M(CaldataBlock* block, double* xyz) {
  double rgb[3];
  int result = ChromaMeasureRGBScaledW_M(block, rgb);
  return result != kVxsOk ? result : MatrixTimes(block, rgb, xyz);
}

int ChromaMeasureXYZbyPeriod_M(CaldataBlock* block, double* xyz, uint8_t nR, uint8_t nG, uint8_t nB) {
  double rgb[3];
  int result = ChromaMeasureRGBbyPeriodScaled_M(block, rgb, nR, nG, nB);
  return result != kVxsOk ? result : MatrixTimes(block, rgb, xyz);
}

int ChromaMeasureXYZAvg_M(CaldataBlock* block, double* xyz, double* rgb, int16_t count) {
  if (count < 1) return kVxsOutOfRange;
  // The sums are kept apart from the header because ChromaMeasureRGBScaled_M overwrites scaledRgb
  // on each pass.
  double sums[3] = {};
  for (int i = 0; i < count; ++i) {
    double one[3];
    int result = ChromaMeasureRGBScaled_M(block, one);
    if (result != kVxsOk) return result;
    for (int c = 0; c < 3; ++c) sums[c] += one[c];
  }
  for (int c = 0; c < 3; ++c) rgb[c] = block->header.scaledRgb[c] = sums[c] / count;
  // The matrix is linear, so applying it once to the mean gives the mean of the XYZ values.
  return MatrixTimes(block, rgb, xyz);
}

int ChromaMeasureLCDLum_M(CaldataBlock* block, double* luminance) { return ChromaMeasureLCDLumEdge_M(block, luminance); }

int ChromaMeasureLCDLumEdge_M(CaldataBlock* block, double* luminance) {
  CalHeader& h = block->header;
  uint32_t n = 1;
  int result = MeasureWithChosenNumber(block, EdgeMeasure, &h.edgeCount[0], &n);
  if (result != kVxsOk) return result;
  h.edgeNumber[0] = uint8_t(n);
  result = FrequencyOf(block, EdgeDoubled(block, h.edgeCount[0]), n, &h.edgeRgb[0]);
  if (result == kVxsOk) *luminance = h.edgeRgb[0];
  return result;
}

int ChromaMeasureLCDLumEdgeEx_M(CaldataBlock* block, double* luminance) {
  CalHeader& h = block->header;
  uint32_t count = 0;
  int result = EdgeMeasure(block, 1, &count);
  if (result != kVxsOk) return result;
  h.edgeRepeatCount = 0;
  // With these starting sums, a first count that already spans the clock frequency is used alone.
  double countSum = count, edgeSum = 1;
  uint32_t n = VxsChooseNumber(h.clockFrequency, count, kMaxEdgeNumber);
  if (count < h.clockFrequency && n > 1) {
    // The reading with number 1 served only to choose n and is left out of the sums.
    countSum = edgeSum = 0;
    // Repeats until the counts cover 90 percent of a second. At 1 MHz and 350,000 ticks a pass,
    // the third pass reaches 1,050,000 and ends the loop. Passes of zero ticks add nothing, so
    // they run to the repeat limit and FrequencyOf then returns kVxsNoSignal.
    while (countSum < 0.9 * h.clockFrequency && h.edgeRepeatCount < kMaxEdgeRepeats) {
      result = EdgeMeasure(block, n, &count);
      if (result != kVxsOk) return result;
      countSum += count;
      edgeSum += n;
      ++h.edgeRepeatCount;
    }
  }
  result = FrequencyOf(block, EdgeDoubled(block, countSum), edgeSum, &h.edgeRgb[0]);
  if (result == kVxsOk) *luminance = h.edgeRgb[0];
  return result;
}

int ChromaMeasureLCDLumPeriod_M(CaldataBlock* block, double* luminance) {
  CalHeader& h = block->header;
  uint32_t n = 1;
  int result = MeasureWithChosenNumber(block, LuminancePeriodMeasure, &h.periodCount[0], &n);
  if (result != kVxsOk) return result;
  h.periodNumber[0] = uint8_t(n);
  double c = VxsGammaOnUsb(block) ? h.periodCount[0] / 2.0 : h.periodCount[0];
  result = FrequencyOf(block, c, n, &h.periodRgb[0]);
  if (result == kVxsOk) *luminance = h.periodRgb[0];
  return result;
}

int ChromaMeasureLCDRed_M(CaldataBlock* block, double* value) { return LcdChannel(block, 0, value); }
int ChromaMeasureLCDGreen_M(CaldataBlock* block, double* value) { return LcdChannel(block, 1, value); }
int ChromaMeasureLCDBlue_M(CaldataBlock* block, double* value) { return LcdChannel(block, 2, value); }

int ChromaConvertRGBToYxyThroughMatrix_M(CaldataBlock* block, const double* rgb, YxyMeasurement* out) {
  int result = VxsChromaticity(block->header.calibrationMatrix, rgb, 0, 1, out);
  // The three coordinates sum to 1, so z follows from the other two.
  if (result == kVxsOk) out->z = 1 - (out->x + out->y);
  return result;
}

int ChromaDetermineEquivalentRGBValues_M(CaldataBlock* block, double X, double Y, double Z, double* rgb) {
  const double xyz[3] = {X, Y, Z};
  return ChromaDetermineEquivalentRGBValuesEx_M(block, xyz, rgb);
}

int ChromaDetermineEquivalentRGBValuesEx_M(CaldataBlock* block, const double* xyz, double* rgb) {
  double inverse[9];
  // This undoes what MatrixTimes does. The inversion works in place, so it gets a copy and the
  // calibration matrix stays intact.
  memcpy(inverse, block->header.calibrationMatrix, sizeof inverse);
  if (VxsMatrixInvert(inverse, 3) != kVxsOk) return kVxsMatrixFailed;
  return VxsMatrixMultiply(inverse, 3, 3, xyz, 3, 1, rgb) == kVxsOk ? kVxsOk : kVxsMatrixFailed;
}

// Clears results but not calibration, clocks or dark current. The dark-current routines that add
// to edgeRgb and periodRgb call it first, because those sums have to start at zero.
int ChromaResetCalHeaderMeasData_M(CaldataBlock* block) {
  CalHeader& h = block->header;
  memset(h.channelCount, 0, sizeof h.channelCount);
  memset(h.edgeCount, 0, sizeof h.edgeCount);
  memset(h.periodCount, 0, sizeof h.periodCount);
  memset(h.auxCount, 0, sizeof h.auxCount);
  ZeroTriple(h.scaledRgb);
  ZeroTriple(h.edgeRgb);
  ZeroTriple(h.periodRgb);
  memset(h.reserved536, 0, sizeof h.reserved536);
  memset(h.periodNumber, 0, sizeof h.periodNumber);
  memset(h.edgeNumber, 0, sizeof h.edgeNumber);
  memset(h.progressiveEdges, 0, sizeof h.progressiveEdges);
  memset(h.wEdgeNumber, 0, sizeof h.wEdgeNumber);
  memset(h.timeoutStatus, 0, sizeof h.timeoutStatus);
  h.timeoutChannel = 255;
  return kVxsOk;
}

int ChromaStoreDarkCurrent_M(CaldataBlock* block, const double* dark) {
  if (!block->header.isOpen) return kVxsNotOpen;
  int channels = VxsTypeIn(block, {4, 9, 19, 20, 22, 23, 24, 25}) ? 3 : VxsTypeIn(block, {5, 6, 13, 14}) ? 1 : 0;
  if (channels == 0) return kVxsUnsupportedType;
  // All values are checked before the first write, so a NaN or infinity in a later channel cannot
  // leave the EEPROM half updated.
  for (int c = 0; c < channels; ++c)
    if (!std::isfinite(dark[c])) return kVxsOutOfRange;
  for (int c = 0; c < channels; ++c) {
    int result = VxsStoreDarkValue(block, c, dark[c]);
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}

int ChromaResetDarkCurrent_M(CaldataBlock* block) {
  CalHeader& h = block->header;
  // These types keep their dark counts in the instrument, so zeros are sent there instead of to
  // the EEPROM.
  if (VxsTypeIn(block, {10, 11, 12})) {
    ZeroTriple(h.darkCurrent);
    memset(h.sigmaDarkCount, 0, sizeof h.sigmaDarkCount);
    return SigmaSetDarkCurrent_M(block, 0, 0, 0);
  }
  int channels = VxsTypeIn(block, {4, 9, 19, 20, 22, 23, 24, 25}) ? 3 : VxsTypeIn(block, {6, 13, 14, 21}) ? 1 : 0;
  if (channels == 0) return kVxsUnsupportedType;
  for (int c = 0; c < channels; ++c) {
    h.darkCurrent[c] = 0;
    int result = VxsWriteEepromFloat(block, uint8_t(DarkAddress(block) + 4 * c), 0.0f);
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}
