/*
 * Runs the instrument's configuration page against a fake device and checks its status, state and
 * texts after each step. CalibrateWith selects a kind on the device, may read the white tile
 * first, and then asks for the calibration; the fake records these calls, so a test can tell a
 * tile rejected by the page from a calibration the instrument itself refused. The page's purpose
 * and the wizard data decide which of these steps take place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wizard/core/vx_tarvik_device.h"
#include "wizard/monitor/vx_device_configuration.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

namespace {

// An instrument whose white-tile reading is given; it records the
// calibrations asked of it, and its calibration answers as given.
class TileDevice : public TTarvikDevice {
 public:
  TileDevice(double l, double a, double b, bool reflective, const char* id = kDeviceTarvik,
             QsaStatus calibration = kQsaOk)
      : TTarvikDevice(id), lab_{l, a, b}, calibration_(calibration) {
    reflective_ = reflective;
  }
  // The kind is recorded before the answer, so a refused one is listed too. Only the second
  // reflective kind can be refused, which is how a device without reflectance shows itself.
  QsaStatus SelectKindQuiet(int32_t kind) override {
    kinds.push_back(kind);
    return kind == kDeviceReflectiveSecond && !reflective_ ? kQsaKindNotSupported : kQsaOk;
  }
  QsaStatus SetMeasurementMode(int32_t) override { return kQsaOk; }
  QsaStatus TriggerMeasurement() override { return kQsaOk; }
  // Gives the same Lab for whichever index is asked. The count goes up before the failure, so
  // readings counts attempts; a negative L stands for a device that cannot read yet.
  QsaStatus ReadColor(uint32_t, double* out3) override {
    ++readings;
    if (lab_[0] < 0) return kQsaDeviceCallFailed;  // reads nothing before its calibration
    for (int i = 0; i < 3; ++i) out3[i] = lab_[i];
    return kQsaOk;
  }
  // The modes are kept even when the answer is a failure, so an empty list means Calibrate was not
  // called at all.
  QsaStatus Calibrate(const int32_t* modes, int32_t count, int32_t) override {
    calibrated.assign(modes, modes + count);
    return calibration_;
  }
  std::vector<int32_t> kinds, calibrated;
  int readings = 0;

 private:
  double lab_[3];
  bool reflective_;
  QsaStatus calibration_;
};

}  // namespace

TEST(DeviceConfiguration, WhiteTileDecidesTheDisplayCalibration) {
  // For a monitor, L 95 with a and b at 0 passes, while L 85, or a or b at -30, fails. The row
  // with the colorimeter flag set expects 90049 instead of 90048.
  struct Case {
    double l, a, b;
    int32_t kind, colorimeter;
    QsaStatus status;
    int32_t state, message;
  } cases[] = {
      {95, 0, 0, kVxMonitorKind, 0, kQsaOk, kVxDeviceCalibrated, 90045},
      {85, 0, 0, kVxMonitorKind, 0, kQsaCalibrationFailed, kVxDeviceCalibrationFailed, 90048},
      {95, -30, 0, kVxMonitorKind, 0, kQsaCalibrationFailed, kVxDeviceCalibrationFailed, 90048},
      {95, 0, -30, kVxMonitorKind, 1, kQsaCalibrationFailed, kVxDeviceCalibrationFailed, 90049},
      {85, 0, 0, kVxProjectorKind, 0, kQsaOk, kVxDeviceCalibrated, 90045},  // no tile check
      {-1, 0, 0, kVxMonitorKind, 0, kQsaOk, kVxDeviceCalibrated, 90045},    // no reading, no verdict
  };
  for (const Case& c : cases) {
    TVxMonitorWizardData data;
    data.kind = c.kind;
    data.isDisplayColorimeter = c.colorimeter;
    TVxDeviceConfiguration page(&data, kVxPurposeDisplay, false);
    TileDevice device(c.l, c.a, c.b, true);
    EXPECT_EQ(page.CalibrateWith(&device), c.status) << c.l << " " << c.a << " " << c.b;
    EXPECT_EQ(page.State(), c.state);
    EXPECT_EQ(page.Texts().messageText, c.message);
    // A rejected tile must end the attempt before the instrument is asked to calibrate.
    EXPECT_EQ(device.calibrated.empty(), c.status != kQsaOk);
    if (c.status == kQsaOk) EXPECT_EQ(device.calibrated, (std::vector<int32_t>{kModeSingleEmission}));
    if (c.state == kVxDeviceCalibrationFailed) EXPECT_STREQ(page.Texts().statusPicture, "DeviceFeedback2");
  }
}

TEST(DeviceConfiguration, PurposesAndStates) {
  TVxMonitorWizardData data;
  TVxDeviceConfiguration ambient(&data, kVxPurposeAmbient, false);
  TileDevice colorimeter(0, 0, 0, false);
  ASSERT_EQ(ambient.CalibrateWith(&colorimeter), kQsaOk);
  EXPECT_EQ(colorimeter.readings, 0);
  // The exact list shows that the ambient purpose does not even try the reflective kinds.
  EXPECT_EQ(colorimeter.kinds, (std::vector<int32_t>{kDeviceEmissiveAmbient}));
  EXPECT_EQ(colorimeter.calibrated, (std::vector<int32_t>{kModeSingleAmbientLight}));

  // A spectrophotometer that cannot read reflectance is not tile-checked.
  TVxDeviceConfiguration display(&data, kVxPurposeDisplay, false);
  // This Lab is further off than the rows that failed above, so success shows that it was not
  // read.
  TileDevice noTile(10, 50, 50, false);
  EXPECT_EQ(display.CalibrateWith(&noTile), kQsaOk);
  EXPECT_EQ(noTile.readings, 0);

  EXPECT_EQ(display.CalibrateWith(nullptr), kQsaNoDevice);
  EXPECT_EQ(display.State(), kVxDeviceMissing);
  EXPECT_EQ(display.Texts().messageText, 90046);
  EXPECT_FALSE(display.Texts().buttonShown);
  display.OnConnectionChanged(true);
  EXPECT_EQ(display.State(), kVxDeviceReady);
  EXPECT_EQ(display.Texts().messageText, 90040);
  // The page looks at the wizard data when its texts are asked for: changing the kind alone turns
  // 90040 into 90041, with the state still ready.
  data.kind = kVxProjectorKind;
  EXPECT_EQ(display.Texts().messageText, 90041);
  ambient.OnConnectionChanged(true);
  EXPECT_EQ(ambient.Texts().messageText, 90052);
  // With the last argument true, a page that has calibrated nothing already allows Next.
  EXPECT_TRUE(TVxDeviceConfiguration(&data, kVxPurposeDisplay, true).CanGoNext());
}

// A failed calibration for the printer says what the instrument told: a
// dirty tile, an instrument not on it, or neither; the scanning table's
// instrument, on the table's own tile, has texts of its own.
TEST(DeviceConfiguration, AFailedCalibrationSaysWhatTheInstrumentTold) {
  struct Case {
    const char* id;
    QsaStatus told;
    int32_t message;
  } cases[] = {
      {kDeviceTarvik, kQsaCalibrationTileDirty, 90053}, {kDeviceTarvik, kQsaCalibrationNotPlaced, 90054},
      {kDeviceTarvik, kQsaCalibrationFailed, 90048},    {kDeviceVxIO, kQsaCalibrationTileDirty, 90056},
      {kDeviceVxIO, kQsaCalibrationNotPlaced, 90057},   {kDeviceVxIO, kQsaCalibrationFailed, 90058},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.told));
    TVxDeviceData data;  // the printer wizard's
    TVxDeviceConfiguration page(&data, kVxPurposePrinter, false);
    // 95, 0, 0 is the reading that passed as a good tile above, so the failure can only come from
    // the device's own answer, which the page must hand back unchanged.
    TileDevice device(95, 0, 0, true, c.id, c.told);
    EXPECT_EQ(page.CalibrateWith(&device), c.told);
    EXPECT_EQ(page.State(), kVxDeviceCalibrationFailed);
    EXPECT_EQ(page.Texts().messageText, c.message);
    // This compares addresses, not characters, so the rows have to name the constant itself.
    EXPECT_EQ(page.ForTable(), c.id == kDeviceVxIO);
    // A new connection clears the failure, and the text returns to the ready one for that
    // instrument.
    page.OnConnectionChanged(true);
    EXPECT_EQ(page.Texts().messageText, c.id == kDeviceVxIO ? 90055 : 90040);
  }
}
