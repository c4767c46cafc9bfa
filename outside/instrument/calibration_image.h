#pragma once
// The calibration data an instrument keeps in its EEPROM, and the byte
// images of the layouts it is kept in.  Values are stored most significant
// byte first, floats as binary32.
#include <cstdint>
#include <vector>

namespace instrument {

struct Calibration {
  uint32_t serialNumber = 0;
  float matrix1[9] = {};  // sensor RGB to XYZ, row-major
  uint16_t clockPeriodNs = 0;
  uint16_t referenceTicks = 0;
  uint16_t channelReference[3] = {};
  uint32_t calibrationDate = 0;
  float matrix2[9] = {};
  uint32_t secondCalibrationMark = 0xFFFFFFFF;
  float periodClock = 0;  // seconds per period-counter tick
  uint32_t word98 = 0;
  uint8_t byte102 = 0;
  float darkCurrent[3] = {};
  uint8_t byte115 = 0;
  uint8_t modelLetter = 0;
  uint8_t bytes122[4] = {};
  uint16_t format = 0;
  bool page2Counts = false;  // page 2 holds counts instead of factors
  float page2Factor[3] = {};
  uint32_t page2Count[3] = {};
  float page2Gain[3] = {};
};

// 256 bytes: page 1 and page 2.
std::vector<uint8_t> Page1And2Image(const Calibration& calibration);
// 256 bytes in the PS2 layout of the luminance meters.
std::vector<uint8_t> Ps2Image(const Calibration& calibration);
// An EEPROM that was never programmed.
std::vector<uint8_t> BlankImage();

}  // namespace instrument
