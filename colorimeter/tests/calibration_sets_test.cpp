/*
 * Exercises the calibration sets kept in a pod's EEPROM and the user calibrations computed from
 * measured colours, against a simulated instrument. Each test opens a pod, calls the library on
 * its block, and compares the returned code, the block's records and the raw EEPROM bytes. The
 * block and the EEPROM hold separate copies of the calibration, so a successful store is checked
 * in both. Refused calls are checked against a snapshot taken beforehand to show that nothing was
 * written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "colorimeter/tests/simulated_platform.h"
#include "colorimeter/transport.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// A rig whose calibrator is already open on the serial port, so its block has been filled from the
// profile's EEPROM before the test body starts.
struct Pod : InstrumentRig {
  explicit Pod(instrument::InstrumentProfile profile) : InstrumentRig(std::move(profile)) {
    char version[kVxsReplyCapacity];
    // A fatal assertion cannot be used in a constructor, so a failed open is recorded and the test
    // body still runs.
    EXPECT_EQ(vxsOpenCalibrator_M(&block, kSerialPort, version, nullptr), kVxsOk);
  }
};

// Builds a profile with a chosen format number and second-set mark. The default mark denotes a
// second set that is present, while 0xFFFFFFFF denotes none.
instrument::InstrumentProfile WithFormat(int type, uint16_t format, uint32_t set2Date = 1300000000) {
  instrument::InstrumentProfile p = instrument::ProfileForType(type);
  p.calibration.format = format;
  p.calibration.secondCalibrationMark = set2Date;
  // The profile keeps the EEPROM image apart from the calibration fields, so it must be rebuilt
  // after they change or the pod would still hold the old format and mark.
  p.eeprom = instrument::Page1And2Image(p.calibration);
  return p;
}

// Reads four bytes, most significant first, straight from the simulated memory and not from the
// block's copy. The bytes 3F C0 00 00 give 1.5. The cast keeps a first byte of 0x80 or more from
// being shifted into the sign of an int.
float EepromFloat(const instrument::SimulatedInstrument& sim, int address) {
  uint32_t bits = uint32_t(sim.EepromByte(address)) << 24 | sim.EepromByte(address + 1) << 16 |
                  sim.EepromByte(address + 2) << 8 | sim.EepromByte(address + 3);
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

}  // namespace

// Formats 3 and 6 are refused as unable to store, and format 5 has no second set even with a valid
// mark. Format 14 accepts the selection unless the mark is 0xFFFFFFFF.
TEST(CalibrationSets, SelectChecksTheFormatAndTheSecondSet) {
  struct Case {
    uint16_t format;
    uint32_t set2Date;
    int32_t set;
    int expected;
  } cases[] = {{6, 1300000000, 1, kVxsFormatCannotStore}, {3, 1300000000, 0, kVxsFormatCannotStore},
               {5, 1300000000, 1, kVxsNoSecondCalibration}, {14, 0xFFFFFFFF, 0, kVxsNoSecondCalibration},
               {14, 1300000000, 0, kVxsOk}, {14, 1300000000, 7, kVxsOk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Pod pod(WithFormat(4, c.format, c.set2Date));
    double before = pod.block.header.calibrationMatrix[0];
    EXPECT_EQ(vxsSelectCalibration_M(&pod.block, c.set), c.expected);
    // Set 0 loads the second factory matrix. Set 7 is accepted but leaves the matrix as it was,
    // and so does each refused selection.
    if (c.expected == kVxsOk && c.set == 0) {
      EXPECT_EQ(pod.block.header.calibrationMatrix[0], double(pod.block.eeprom.factoryMatrix2[0]));
    } else {
      EXPECT_EQ(pod.block.header.calibrationMatrix[0], before);
    }
  }
}

// Storing a user set on a pod with format 5 keeps the old set 1 as set 2,
// and restoring the factory set brings it back.
TEST(CalibrationSets, UserStoreKeepsTheOldSetAsSetTwo) {
  // This pod starts without a second set, so the store below has room to keep the old one.
  Pod pod(WithFormat(4, 5, 0xFFFFFFFF));
  // Set 1 starts at address 4 and set 2 at address 54. The old value and date must be taken now,
  // because the store replaces them.
  const float old0 = EepromFloat(pod.instrument, 4);
  const uint32_t oldDate = pod.block.eeprom.calibrationDate;
  CalibrationRecord record{{2e-3, 1e-4, 0, 1e-4, 3e-3, 0, 0, 0, 4e-3}, 1700000000, 0};
  ASSERT_EQ(vxsStoreUserCalibrationDataToPod_M(&pod.block, record), kVxsOk);
  EXPECT_EQ(EepromFloat(pod.instrument, 54), old0);
  EXPECT_EQ(pod.block.eeprom.secondCalibrationMark, oldDate);
  // The format number lies in bytes 126 and 127, high byte first. The store raises it from 5 to 7,
  // which marks the pod as holding two sets.
  EXPECT_EQ(pod.instrument.EepromByte(126) << 8 | pod.instrument.EepromByte(127), 7);
  EXPECT_EQ(EepromFloat(pod.instrument, 4), 2e-3f);
  // The EEPROM keeps single precision, so the matrix in the header is the rounded float widened to
  // double and not the double given in the record.
  EXPECT_EQ(pod.block.header.calibrationMatrix[4], double(3e-3f));
  EXPECT_EQ(pod.block.header.activeCalibration, 1);
  CalibrationRecord back{}, lcd{};
  ASSERT_EQ(vxsRetrieveUserCalibrationDataFromPod_M(&pod.block, &back), kVxsOk);
  ASSERT_EQ(vxsRetrieveLCDCalibrationDataFromPod_M(&pod.block, &lcd), kVxsOk);
  EXPECT_EQ(back.date, 1700000000u);
  // The two retrieval calls read the same stored matrix, so a bitwise comparison is enough.
  EXPECT_EQ(memcmp(back.matrix, lcd.matrix, sizeof back.matrix), 0);

  ASSERT_EQ(vxsRestoreFactoryCalibration_M(&pod.block), kVxsOk);
  EXPECT_EQ(EepromFloat(pod.instrument, 4), old0);
  EXPECT_EQ(pod.block.header.activeCalibration, 0);

  // After this reset the second set can no longer be selected.
  ASSERT_EQ(ChromaResetCalData_2_M(&pod.block), kVxsOk);
  EXPECT_EQ(vxsSelectCalibration_M(&pod.block, 0), kVxsNoSecondCalibration);
  // A record that is not finite never reaches the EEPROM.
  record.matrix[3] = std::nan("");
  std::vector<uint8_t> before = pod.instrument.Eeprom();
  EXPECT_EQ(vxsStoreUserCalibrationDataToPod_M(&pod.block, record), kVxsMatrixFailed);
  EXPECT_EQ(pod.instrument.Eeprom(), before);
}

// Reference colours measured by an instrument with a sensor error: the
// matrix learnt from four of them corrects the error on other colours.
TEST(UserCalibration, LearntMatrixCorrectsAnInstrumentError) {
  Pod pod(instrument::ProfileForType(4));
  const double error[9] = {1.15, 0.08, 0, 0, 0.97, 0, 0, 0.02, 0.9};
  pod.instrument.SetResponseError(error);
  const instrument::LightSource references[4] = {
      instrument::Patch(25, 0.64, 0.33, 60), instrument::Patch(70, 0.30, 0.60, 60),
      instrument::Patch(8, 0.15, 0.06, 60), instrument::Patch(100, 0.3127, 0.329, 60)};
  YxyMeasurement reference[4], measured[4];
  for (int k = 0; k < 4; ++k) {
    pod.instrument.SetLight(references[k]);
    // The fourth member is z, which follows from x + y + z = 1. For the first reference it is 1 -
    // 0.64 - 0.33 = 0.03.
    reference[k] = {references[k].luminance, references[k].x, references[k].y, 1 - references[k].x - references[k].y};
    ASSERT_EQ(vxsMeasureYxyEx_M(&pod.block, 0, &measured[k]), kVxsOk);
  }
  const instrument::LightSource check = instrument::Patch(50, 0.40, 0.45, 60);
  pod.instrument.SetLight(check);
  YxyMeasurement before{}, after{};
  ASSERT_EQ(vxsMeasureYxyEx_M(&pod.block, 0, &before), kVxsOk);
  // The uncorrected error must be clearly larger than the tolerances below, or the test would pass
  // without any correction. It is over 0.01 in x against 0.002 allowed, and over 1.0 in luminance
  // against 50 * 0.005 = 0.25.
  EXPECT_GT(std::fabs(before.x - check.x), 0.01);
  EXPECT_GT(std::fabs(before.Y - check.luminance), 1.0);
  ASSERT_EQ(vxsStoreUserCalibration_M(&pod.block, reference, measured), kVxsOk);
  ASSERT_EQ(vxsMeasureYxyEx_M(&pod.block, 0, &after), kVxsOk);
  EXPECT_NEAR(after.Y, check.luminance, check.luminance * 0.005);
  EXPECT_NEAR(after.x, check.x, 0.002);
  EXPECT_NEAR(after.y, check.y, 0.002);
}

TEST(UserCalibration, ChecksComeFirst) {
  Pod pod(instrument::ProfileForType(4));
  YxyMeasurement reference[33];
  double sensor[33 * 3];
  for (int k = 0; k < 33; ++k) {
    reference[k] = {10.0 + k, 0.3 + 0.001 * k, 0.3 + 0.002 * (k % 5), 0};
    // Without the added 400 the values would be (c + 1) * (1000 + 37 * k), so all colours would be
    // multiples of one another and no matrix could be fitted. For k = 1 the row is 1037, 2474,
    // 3111.
    for (int c = 0; c < 3; ++c) sensor[k * 3 + c] = 1000.0 * (1 + c) + 37.0 * k * (c + 1) + (k % 3 == c ? 400 : 0);
  }
  EXPECT_EQ(vxsStoreUserCalibrationNColors_M(&pod.block, reference, sensor, 33), kVxsOutOfRange);
  EXPECT_EQ(vxsStoreCalibrationData_M(&pod.block, reference, sensor, 3, 1), kVxsOutOfRange);
  CaldataBlock closed{};
  // The count of 33 is wrong here too, but the closed block is reported, so the open check comes
  // before the range check.
  EXPECT_EQ(vxsStoreUserCalibrationNColors_M(&closed, reference, sensor, 33), kVxsNotOpen);

  // This changes the block's copy and not the EEPROM. It stays in force to the end of the test,
  // and the later calls still report their own errors.
  pod.block.eeprom.modelLetter = 0xFF;
  std::vector<uint8_t> before = pod.instrument.Eeprom();
  EXPECT_EQ(vxsStoreCalibrationData_M(&pod.block, reference, sensor, 8, 0), kVxsModelLetterMissing);
  EXPECT_EQ(pod.instrument.Eeprom(), before);
  // The fourth colour has a luminance of 0, which is refused.
  YxyMeasurement zero[4] = {reference[0], reference[1], reference[2], {0, 0.3, 0.3, 0}};
  EXPECT_EQ(vxsStoreUserCalibrationEx_M(&pod.block, zero, sensor), kVxsZeroCalibrationValue);
  // Colours whose sensor values are linearly dependent are refused.
  double dependent[4 * 3] = {1, 2, 3, 2, 4, 6, 3, 6, 9, 4, 8, 12};
  EXPECT_EQ(vxsStoreUserCalibrationEx_M(&pod.block, reference, dependent), kVxsMatrixFailed);
  EXPECT_EQ(pod.instrument.Eeprom(), before);
}

// The fit file of the eight-colour export: five headings and
// 24 + 24 + 9 + 8 + 8 value lines.
TEST(UserCalibration, FitFileOfEightColours) {
  Pod pod(instrument::ProfileForType(4));
  YxyMeasurement reference[8];
  double sensor[8 * 3];
  for (int k = 0; k < 8; ++k) {
    reference[k] = {20.0 + 5 * k, 0.25 + 0.02 * k, 0.28 + 0.015 * (k % 4), 0};
    // The added 300 makes the three channels independent. Without it each row would be a mix of 1
    // 1 1 and 1 2 3, which is only rank 2.
    for (int c = 0; c < 3; ++c) sensor[k * 3 + c] = 500.0 + 90.0 * k * (c + 1) + (k % 3 == c ? 300 : 0);
  }
  // A file left by an earlier run would otherwise satisfy the checks even if nothing were written.
  // The name is relative to the working directory.
  std::remove("rgbmat.txt");
  ASSERT_EQ(vxsStoreUserCalibrationRGB_M(&pod.block, reference, sensor), kVxsOk);
  std::ifstream file("rgbmat.txt");
  ASSERT_TRUE(file.good());
  std::vector<std::string> headings;
  int values = 0;
  for (std::string line; std::getline(file, line);) {
    if (line == "XYZ" || line == "RGB" || line == "Matrix:") {
      headings.push_back(line);
    } else {
      // Whatever is not a heading counts as a value, so a blank or extra line also changes the
      // total. Eight colours with three components give each 24.
      values += 1;
    }
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"XYZ", "RGB", "Matrix:", "XYZ", "RGB"}));
  EXPECT_EQ(values, 24 + 24 + 9 + 8 + 8);
  std::remove("rgbmat.txt");
}
