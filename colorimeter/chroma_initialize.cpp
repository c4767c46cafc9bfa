// Turns the EEPROM's calibration data into the block's working values.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "colorimeter/transport.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

constexpr double kMicrosecond = 1e-6;
constexpr double kQuarterMicrosecond = 2.5e-7;
constexpr double kThirdMicrosecond = 1.0 / 3.0 * 1e-6;
constexpr double k32Microseconds = 3.2e-5;
// 2^32 is what 0xFFFFFFFF becomes when it is converted to float. AllOnes looks for the bit pattern
// 0xFFFFFFFF instead, so the two tests recognise different contents.
constexpr float kUnprogrammedFloat = 4294967296.0f;

bool IsOneOf(int type, std::initializer_list<int> types) {
  for (int t : types)
    if (t == type) return true;
  return false;
}

// A float with all bits set is a NaN and compares unequal even to itself, so the bits are copied
// out and compared as an integer.
bool AllOnes(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits == 0xFFFFFFFF;
}

bool OnUsb(const CaldataBlock* block) { return block->header.connection == kVxsUsb; }

int InitializeType5(CaldataBlock* block) {
  CalHeader& h = block->header;
  h.integrationClock = OnUsb(block) ? kMicrosecond : k32Microseconds;
  h.periodClock = kMicrosecond;
  h.clockFrequency = 1 / h.periodClock;
  return kVxsOk;
}

// Types 14 and 16, whose calibration sits in the PS2 layout.
int InitializePs2(CaldataBlock* block) {
  CalHeader& h = block->header;
  const EepromStructure& e = block->eeprom;
  int channels = h.calibratorType == 14 ? 1 : 3;
  // Only the first dark value is tested, and for type 16 it decides for all three channels: if it
  // is unset, each gets 0.
  bool darkUnset = h.calibratorType == 16 && e.eepromDarkCurrent[0] == kUnprogrammedFloat;
  h.integrationClock = k32Microseconds;
  h.periodClock = kMicrosecond;
  for (int c = 0; c < channels; ++c) {
    h.darkCurrent[c] = darkUnset ? 0 : e.eepromDarkCurrent[c];
    h.channelFactor[c] = e.referenceTicks;
    h.channelTime[c] = h.channelFactor[c] * h.integrationClock;
  }
  h.wideRangeFactor[0] = e.factoryMatrix1[1];
  h.wideRangeFactor[1] = e.factoryMatrix1[0];
  h.wideRangeFactor[2] = e.factoryMatrix1[2];
  h.luminanceFactor = e.factoryMatrix1[0];
  h.clockFrequency = 1 / h.periodClock;
  h.refreshMeasurementCount = 30;
  return kVxsOk;
}

// Types 4, 7 and 8 depend on the connection, so header.connection has to be set before
// initialization. A type without an entry keeps the periodClock already in the header.
double DefaultPeriodClock(const CaldataBlock* block) {
  int type = block->header.calibratorType;
  if (IsOneOf(type, {2, 3, 6, 13})) return kMicrosecond;
  if (type == 10) return kQuarterMicrosecond;
  if (type == 11) return kThirdMicrosecond;
  if (IsOneOf(type, {4, 7, 8})) return OnUsb(block) ? kThirdMicrosecond : kQuarterMicrosecond;
  return block->header.periodClock;
}

// Channel factors, reference times, integration clock and matrix of the
// counting colorimeters.
int InitializeChannelFactors(CaldataBlock* block) {
  CalHeader& h = block->header;
  const EepromStructure& e = block->eeprom;
  double ticks = e.referenceTicks, clockNs = e.clockPeriodNs;
  bool missing = ticks == 0 || clockNs == 0;
  // The factors stay local until all three pass, so a failure changes nothing in the header but
  // eepromStatus. Zero ticks or a zero clock skip the loop and with it the division.
  double factors[3] = {};
  for (int c = 0; c < 3 && !missing; ++c) {
    // Rounds to the nearest whole count. For instance, 1,000,000 ticks of 1,000 ns and a reference
    // of 50 give 1e11 / 1e9 * 50 = 5,000, and channelTime then becomes 1,000 * 5,000 * 1e-9 =
    // 0.005 s.
    factors[c] = std::trunc(1e11 / (ticks * clockNs) * e.channelReference[c] + 0.5);
    // A factor beyond 32 bits counts as missing, because converting it to uint32_t below would be
    // undefined.
    missing = e.channelReference[c] == 0 || factors[c] > 0xFFFFFFFF;
  }
  if (missing) {
    h.eepromStatus = 2;
    return kVxsFactorsMissing;
  }
  h.eepromStatus = 0;
  for (int c = 0; c < 3; ++c) {
    h.channelFactor[c] = uint32_t(factors[c]);
    h.channelTime[c] = clockNs * h.channelFactor[c] * 1e-9;
  }
  h.integrationClock = clockNs * 1e-9;
  for (int k = 0; k < 9; ++k) h.calibrationMatrix[k] = e.factoryMatrix1[k];
  return kVxsOk;
}

void InitializeType20(CaldataBlock* block) {
  CalHeader& h = block->header;
  const EepromStructure& e = block->eeprom;
  bool unset = false;
  for (float gain : e.page2Gain) unset = unset || gain == kUnprogrammedFloat;
  for (int row = 0; row < 3; ++row) h.rowGain[row] = unset ? 1.0 : e.page2Gain[row];
  // Each entry is the mean of the two factory matrices times the gain of its row, k / 3. Entries
  // 0.4 and 0.6 with gain 1.1 give 0.55. One unset gain has already turned the gains of all rows
  // into 1.
  for (int k = 0; k < 9; ++k)
    h.userMatrix[k] = (double(e.factoryMatrix2[k]) + e.factoryMatrix1[k]) * 0.5 * h.rowGain[k / 3];
}

// The per-type fields after the channel factors.
void InitializeTypeFields(CaldataBlock* block) {
  CalHeader& h = block->header;
  const EepromStructure& e = block->eeprom;
  int type = h.calibratorType;
  if (type == 7) {
    for (int c = 0; c < 3; ++c) h.wideRangeFactor[c] = e.factoryMatrix1[c];
    h.integrationClock = OnUsb(block) ? 5e-6 : 3.75e-6;
  }
  if (IsOneOf(type, {6, 8, 13})) {
    h.luminanceFactor = e.factoryMatrix1[0];
    h.integrationClock = e.clockPeriodNs * 1e-9;
    h.darkCurrent[0] = e.eepromDarkCurrent[0];
  }
  if (type == 21) {
    for (int k = 0; k < 8; ++k) h.channelCoefficient[k] = e.factoryMatrix1[k];
    h.integrationClock = kMicrosecond;
  }
  if (type == 20) InitializeType20(block);
  if (type == 22) h.wRedChannelSelector = 2;
  if (IsOneOf(type, {10, 11, 12})) {
    h.averagingCount = 1;
    h.sigmaByte115 = e.eepromByte115;
    h.darkMeasurementCount = 50;
  }
}

int InitializeCounting(CaldataBlock* block) {
  CalHeader& h = block->header;
  const EepromStructure& e = block->eeprom;
  bool clockStored = e.eepromFormat >= 8 && !AllOnes(e.eepromPeriodClock);
  h.periodClock = clockStored ? double(e.eepromPeriodClock) : DefaultPeriodClock(block);
  bool darkStored = e.eepromFormat >= 13 && !AllOnes(e.eepromDarkCurrent[0]);
  for (int c = 0; c < 3; ++c) h.darkCurrent[c] = darkStored ? e.eepromDarkCurrent[c] : 0;
  h.refreshFrequency = 0;
  h.periodsPerIntegration = 100;
  h.refreshFlags = 0;
  // These types need stored channel factors. If they are missing, the return comes before the type
  // fields and clockFrequency are set.
  if (IsOneOf(h.calibratorType, {2, 3, 4, 9, 10, 11, 12, 19, 20, 22, 23, 24, 25})) {
    int result = InitializeChannelFactors(block);
    if (result != kVxsOk) return result;
  }
  InitializeTypeFields(block);
  h.clockFrequency = 1 / h.periodClock;
  return kVxsOk;
}

}  // namespace

int ChromaInitialize_M(CaldataBlock* block) {
  CalHeader& h = block->header;
  int result = ChromaGetIntegrationTime_M(block, &h.integrationTicks);
  if (result != kVxsOk) return result;
  // The defaults come first because later steps replace some of them: types 10, 11 and 12 get 50
  // dark measurements, type 22 gets selector 2, and types 14 and 16 get a refreshMeasurementCount
  // of 30.
  h.averagingCount = 1;
  h.darkMeasurementCount = 1;
  h.refreshMeasurementCount = 5;
  h.wRedChannelSelector = 1;
  // A format of 0xFFFF marks a blank EEPROM: eepromStatus becomes 1 and the clocks stay as they
  // were. Status 2 stands for missing factors and 0 for usable ones.
  if (block->eeprom.eepromFormat == 0xFFFF) {
    h.eepromStatus = 1;
    return kVxsEepromBlank;
  }
  h.activeCalibration = IsOneOf(h.calibratorType, {7, 8, 9, 12, 13, 14, 18, 20, 21, 22, 24, 25}) ? 1 : 0;
  if (h.calibratorType == 5) return InitializeType5(block);
  if (h.calibratorType == 14 || h.calibratorType == 16) return InitializePs2(block);
  return InitializeCounting(block);
}
