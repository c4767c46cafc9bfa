/*
 * Builds the profile of a simulated instrument from its type number. ProfileForType finds the
 * type's row in the identity table, fills a calibration common to the types, adjusts it for the
 * type and only then renders the EEPROM images, so a change made to the calibration afterwards
 * would not reach them.
 */
#include "outside/instrument/instrument_profiles.h"

#include <algorithm>

namespace instrument {
namespace {

struct TypeIdentity {
  int type;
  const char* version;
  char letter;
  int eepromSize;
};

// Version texts and model letters as the instruments of each type answer.
const TypeIdentity kIdentities[] = {
    {2, "3.55", 'C', 128},  {4, "4.10", 'C', 256},  {5, "1.20", 'G', 128},  {6, "1.20", 'G', 128},
    {7, "4.20", 'W', 256},  {8, "4.20", 'l', 256},  {9, "4.20", 'L', 256},  {10, "3.01", 'S', 256},
    {11, "3.10", 'S', 128}, {13, "1.20", 'F', 128}, {14, "1.20", 'D', 128}, {16, "1.50", 'D', 128},
    {19, "6.10", 'Q', 256}, {20, "6.10", 'L', 256}, {21, "6.10", 'U', 256}, {22, "6.10", 'T', 256},
    {23, "5.05", 'A', 256}, {24, "5.05", '5', 256}, {25, "6.10", 'E', 256},
};

// An unknown type falls back to the first row, type 2. Callers therefore go on with the row's type
// and not with the number they asked for.
const TypeIdentity& IdentityOf(int type) {
  auto it = std::find_if(std::begin(kIdentities), std::end(kIdentities),
                         [type](const TypeIdentity& id) { return id.type == type; });
  return it != std::end(kIdentities) ? *it : kIdentities[0];
}

// A sensor-to-XYZ matrix of a tristimulus colorimeter, in cd/m2 per unit:
// a white of 100 cd/m2 gives about 100000 units.
constexpr float kMatrix[9] = {0.4124e-3f, 0.3576e-3f, 0.1805e-3f, 0.2126e-3f, 0.7152e-3f,
                              0.0722e-3f, 0.0193e-3f, 0.1192e-3f, 0.9505e-3f};

Calibration BaseCalibration(int type, char letter) {
  Calibration c;
  // Gives each type its own number: type 10 gets 100000 + 11110 = 111110.
  c.serialNumber = 100000 + uint32_t(type) * 1111;
  for (int i = 0; i < 9; ++i) {
    c.matrix1[i] = kMatrix[i];
    c.matrix2[i] = kMatrix[i] * 1.02f;
  }
  c.clockPeriodNs = 250;
  c.referenceTicks = 10000;
  c.channelReference[0] = 1021;
  c.channelReference[1] = 987;
  c.channelReference[2] = 1104;
  c.calibrationDate = 1262304000;  // 2010-01-01
  // The same period as clockPeriodNs, in seconds: 250 ns. Both have to change together.
  c.periodClock = 2.5e-7f;
  c.word98 = 1293840000;
  c.darkCurrent[0] = 0.011f;
  c.darkCurrent[1] = 0.012f;
  c.darkCurrent[2] = 0.013f;
  c.byte115 = 0x2C;
  c.modelLetter = uint8_t(letter);
  c.format = 14;
  for (int i = 0; i < 3; ++i) {
    c.page2Factor[i] = 1.0f + 0.01f * float(i);
    c.page2Count[i] = 50000 + uint32_t(i);
    c.page2Gain[i] = 0.98f + 0.01f * float(i);
  }
  return c;
}

// What the types keep in the first matrix besides a matrix.
void AdjustForType(int type, Calibration& c) {
  // Just the first element is replaced; the others keep the values from kMatrix.
  if (type == 6 || type == 8 || type == 13 || type == 14 || type == 5) c.matrix1[0] = 0.0815f;
  if (type == 7 || type == 16) {
    c.matrix1[0] = 0.0815f;
    c.matrix1[1] = 0.815f;
    c.matrix1[2] = 8.15f;
  }
  if (type == 21) {
    // Runs from 0.5 to 1.375 in steps of 0.125; the ninth element keeps its matrix value.
    for (int i = 0; i < 8; ++i) c.matrix1[i] = 0.5f + 0.125f * float(i);
  }
  // Makes the page 2 writer store page2Count in place of page2Factor.
  if (type == 23 || type == 24) c.page2Counts = true;
  if (type == 4) c.format = 7;  // older layout: no stored period clock or dark current
}

// As the families' makers state it for a reading of one second: the
// early colorimeters, the luminance meters, the newer colorimeters.
StatedRepeatability RepeatabilityOf(int type) {
  // Type 21 has to be caught here, before the test for 19 and above would take it.
  if (type == 5 || type == 6 || type == 7 || type == 8 || type == 13 || type == 14 || type == 16 || type == 21)
    return StatedRepeatability{0.005, 0.005, 1.0};
  if (type >= 19) return StatedRepeatability{0.003, 0.002, 1.0};
  return StatedRepeatability{0.008, 0.008, 1.0};
}

std::vector<uint8_t> ExtendedImage(const Calibration& c) {
  // The pages fill the first 256 of the 8192 bytes, and the rest stays 0xFF.
  std::vector<uint8_t> extended(8192, 0xFF);
  std::vector<uint8_t> pages = Page1And2Image(c);
  std::copy(pages.begin(), pages.end(), extended.begin());
  return extended;
}

}  // namespace

std::vector<int> SimulatedTypes() {
  std::vector<int> types;
  for (const TypeIdentity& id : kIdentities) types.push_back(id.type);
  return types;
}

InstrumentProfile ProfileForType(int type) {
  const TypeIdentity& id = IdentityOf(type);
  InstrumentProfile p;
  p.calibratorType = id.type;
  p.version = id.version;
  p.calibration = BaseCalibration(id.type, id.letter);
  AdjustForType(id.type, p.calibration);
  // These two types keep their calibration in the PS2 layout.
  bool ps2 = id.type == 14 || id.type == 16;
  p.eeprom = ps2 ? Ps2Image(p.calibration) : Page1And2Image(p.calibration);
  // The size comes from the table and may be 128, although the image always has 256 bytes.
  p.eepromSize = id.eepromSize;
  p.eepromWritable = id.type != 5;
  p.sigma = id.type >= 10 && id.type <= 12;
  // Stays empty for the other types.
  if (p.sigma) p.extended = ExtendedImage(p.calibration);
  p.periodClock = p.calibration.periodClock;
  p.repeatability = RepeatabilityOf(id.type);
  return p;
}

// Only the EEPROM image is blank: the calibration, period clock and any extended image remain
// those of the type.
InstrumentProfile BlankProfile(int type) {
  InstrumentProfile p = ProfileForType(type);
  p.eeprom = BlankImage();
  return p;
}

}  // namespace instrument
