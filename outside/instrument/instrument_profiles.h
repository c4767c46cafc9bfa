#pragma once
// The simulated instruments: for each calibrator type the driver knows, a
// version text, a plausible calibration in the EEPROM layout of that type,
// the memory's size and whether it can be written, and the repeatability
// of its family.
#include <string>
#include <vector>

#include "outside/instrument/calibration_image.h"
#include "outside/orvixio/reading_noise.h"

namespace instrument {

struct InstrumentProfile {
  int calibratorType = 0;  // the type the driver should find
  std::string version;     // the text answered to command 0
  Calibration calibration;
  std::vector<uint8_t> eeprom;  // 256 bytes
  int eepromSize = 256;         // 128: addresses wrap at 128
  bool eepromWritable = true;
  bool sigma = false;             // programmable clock, extended memory
  std::vector<uint8_t> extended;  // extended memory of the Sigma family
  double periodClock = 1e-6;      // seconds per period-counter tick
  // The repeatability its maker states, on the light it reads (cd/m2).
  StatedRepeatability repeatability;
};

// Every type the driver assigns (2, 4..11, 13, 14, 16, 19..25).
std::vector<int> SimulatedTypes();
InstrumentProfile ProfileForType(int calibratorType);
// The same instrument with a blank (never programmed) EEPROM.
InstrumentProfile BlankProfile(int calibratorType);

}  // namespace instrument
