#pragma once
// The instruments connected now, found by probing the device SDK: the
// numbered spectrophotometers (one may sit in the scanning table) and the
// display colorimeter, with the rules that choose a wizard and an
// instrument from them.  Probing changes the SDK's current device type:
// callers select their device again afterwards.
#include <cstdint>
#include <vector>

enum : int32_t {
  kVxInstrumentSpectro = 1,
  kVxInstrumentDisplay = 2,
};

// Classes of instruments as the start page asks for them.
enum : int32_t {
  kVxClassSerial = 0,    // only the instrument of a given serial number
  kVxClassDisplay = 1,   // the display colorimeter
  kVxClassHandHeld = 3,  // a spectrophotometer outside the table
  kVxClassTable = 4,     // the spectrophotometer in the scanning table
};

struct TVxInstrument {
  int32_t serialNumber = 0;
  int32_t kind = kVxInstrumentSpectro;
  bool onTable = false;
};

struct TVxInstrumentSummary {
  bool displayPresent = false;
  bool tableSpectroPresent = false;
  int32_t spectroCount = 0;
};

// "Reset" "VxTAll", the table asked, then "Orvix0" .. "Orvix255" until one
// does not answer, then "OrvixDisplay".
std::vector<TVxInstrument> VxEnumerateInstruments();
TVxInstrumentSummary VxSummariseInstruments(const std::vector<TVxInstrument>& instruments);
bool VxIsInstrumentOfClass(const TVxInstrument& instrument, int32_t instrumentClass);
// Null when none is listed.
const TVxInstrument* VxFirstInstrumentOfClass(const std::vector<TVxInstrument>& instruments, int32_t instrumentClass);
// The wizard type that the connected instruments allow in place of the
// chosen one: the printer wizard when the table's spectrophotometer is the
// only instrument, and no projector or camera wizard with the table's
// spectrophotometer alone.
int32_t VxDefaultWizardType(int32_t wizardType, const TVxInstrumentSummary& summary);
