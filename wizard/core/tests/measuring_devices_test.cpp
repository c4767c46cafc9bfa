/*
 * Checks the measuring devices and the functions that find and select them against a fake SDK
 * instead of real instruments. The fake keeps the SDK's options as text, logs calls and counts
 * triggers and calibrations, so a test sets its fields, calls a device or a selection function,
 * then reads back both the status and what reached the SDK. The fixture binds the fake before a
 * test body runs and unbinds it afterwards; the derived table fixture adds a table device and a
 * chart laid out on it. The kept current devices outlive a single call, so tests release them
 * where a fresh one is wanted.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "colorlib/spaces/spectral.h"
#include "wizard/core/tests/fake_orvixio.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_device_instrument.h"
#include "wizard/core/vx_orvixio_device.h"
#include "wizard/core/vx_tarvik_device.h"

namespace {

// A hand-held spectrophotometer "Orvix0" (serial 11), the table's own
// spectrophotometer "Orvix1" (serial 22, the table answers) and a display
// colorimeter (serial 33); the SDK starts on the first.
class Devices : public ::testing::Test {
 protected:
  // The local reference hides the member of the same name, which was already bound when the
  // fixture was constructed. Serial 22 appears twice on purpose: matching the table's own serial
  // number is what makes "Orvix1" the table's instrument.
  void SetUp() override {
    FakeOrvixIO& fake = InstallFakeOrvixIO();
    fake.instruments = {{"Orvix0", "11"}, {"Orvix1", "22"}, {"OrvixDisplay", "33"}};
    fake.options["DeviceType"] = "Orvix0";
    fake.options["VxTVxSerialNumber"] = "22";
    fake.options["LastError"] = "no error";
    fake.table = true;
  }
  // Devices go before the SDK is unbound, because a device that installed a key callback puts the
  // previous one back into the SDK when it is destroyed.
  void TearDown() override {
    VxReleaseCurrentDevices();
    VxBindOrvixIO(nullptr);
  }
  FakeOrvixIO& fake = Fake();
};

// Counts the calibration questions and answers them as told.
class PromptedDevice : public TTarvikDevice {
 public:
  using TTarvikDevice::TTarvikDevice;
  int questions = 0;
  int32_t lastQuestion = 0;
  // What the question returns; kQsaCancelled plays a user who declines.
  QsaStatus answer = kQsaOk;

 protected:
  // Overrides the device's virtual question, so calibration runs through the real prompting code
  // without opening a box. The string id is kept to tell the spectrophotometer question from the
  // display one.
  QsaStatus AskToCalibrate(int32_t stringId, void*) override {
    ++questions;
    lastQuestion = stringId;
    return answer;
  }
};

// Uses EXPECT and not ASSERT because a fatal assertion returns without a value, which does not
// compile in a function that returns a string.
std::string Descriptor(TTarvikDevice& device) {
  char text[kDeviceDescriptorSize];
  EXPECT_EQ(device.GetMeasurementDescriptor(text), kQsaOk);
  return text;
}

// The two mappings read the same text independently. Calibration falls back to
// kQsaCalibrationFailed for a text it has no special status for, even "no error", while saturation
// falls back to kQsaOk. So "Sensor is saturated" gives a plain calibration failure but a
// saturation status of its own.
TEST(DeviceSdk, StatusesFromTheSdkErrorText) {
  struct Case {
    const char* lastError;
    QsaStatus calibration, saturation;
  } const cases[] = {
      {"White tile is dirty", kQsaCalibrationTileDirty, kQsaOk},
      {"Instrument not placed properly", kQsaCalibrationNotPlaced, kQsaOk},
      {"Lamp failure", kQsaCalibrationFailed, kQsaOk},
      {"", kQsaCalibrationFailed, kQsaOk},
      {"Sensor is saturated", kQsaCalibrationFailed, kQsaSensorSaturated},
      {"no error", kQsaCalibrationFailed, kQsaOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VxCalibrationFailureStatus(c.lastError), c.calibration) << c.lastError;
    EXPECT_EQ(VxSaturationStatus(c.lastError), c.saturation) << c.lastError;
  }
  // A null text is accepted and treated like an unrecognised one.
  EXPECT_EQ(VxCalibrationFailureStatus(nullptr), kQsaCalibrationFailed);
}

// A plain TEST without the fixture, so no fake is installed. The option lookup must give an empty
// string and not null, since EXPECT_STREQ tells the two apart.
TEST(DeviceSdk, WithoutAnSdkThereIsNoDevice) {
  VxBindOrvixIO(nullptr);
  EXPECT_FALSE(VxIsOrvixIOBound());
  EXPECT_EQ(VxGetCurrentDevice(true), nullptr);
  EXPECT_EQ(VxGetDeviceSerialNumber(), -1);
  EXPECT_STREQ(VxGetSdkOption("DeviceType"), "");
}

TEST_F(Devices, FailedCalibrationAndSaturatedTriggerAreMapped) {
  TTarvikDevice device(kDeviceTarvik);
  fake.calibrateResult = 1;
  for (auto [text, status] : {std::pair<const char*, QsaStatus>{"Reference dirty", kQsaCalibrationTileDirty},
                              {"Not placed properly on the tile", kQsaCalibrationNotPlaced},
                              {"Timeout", kQsaCalibrationFailed}}) {
    fake.options["LastError"] = text;
    // Set again on every pass, so the "no" below comes from this failed calibration and not from
    // the one before. A failed calibration drops the hold, whereas a cancelled one keeps it.
    fake.options["VxTHoldPosition"] = "yes";
    EXPECT_EQ(device.CalibrateReflectance(), status) << text;
    EXPECT_EQ(fake.options["VxTHoldPosition"], "no");
  }
  // The error text still reads "Timeout" here, which would map to kQsaCalibrationFailed; the
  // different status shows that the kind is refused before the text matters.
  EXPECT_EQ(device.CalibrateEmission(), kQsaKindNotSupported);
  fake.options["LastError"] = "Sensor is saturated";
  EXPECT_EQ(device.TriggerMeasurement(), kQsaSensorSaturated);
  // Saturation is reported through the status, yet the measurement still counts as pending.
  EXPECT_EQ(device.IsPending(), 1);
  fake.options["LastError"] = "no error";
  EXPECT_EQ(device.TriggerMeasurement(), kQsaOk);
}

TEST_F(Devices, SelectBySerialWalksTheNumberedTypesThenTheDisplay) {
  fake.calls.clear();
  // Zero and negative serials are rejected before the SDK is touched, which the empty call log
  // proves.
  EXPECT_EQ(VxSelectDeviceBySerial(0), kQsaBadArgument);
  EXPECT_EQ(VxSelectDeviceBySerial(-5), kQsaBadArgument);
  EXPECT_TRUE(fake.calls.empty());

  EXPECT_EQ(VxSelectDeviceBySerial(22), kQsaOk);
  EXPECT_EQ(fake.options["DeviceType"], "Orvix1");
  EXPECT_EQ(VxSelectDeviceBySerial(33), kQsaOk);
  EXPECT_EQ(fake.options["DeviceType"], "OrvixDisplay");
  // The walk stops at "Orvix2", the first type that does not answer.
  fake.calls.clear();
  EXPECT_EQ(VxSelectDeviceBySerial(99), kQsaBadArgument);
  EXPECT_EQ(fake.CountCalls("set DeviceType=Orvix"), 4u);  // Orvix0, 1, 2 and OrvixDisplay
  EXPECT_EQ(fake.CountCalls("set DeviceType=Orvix3"), 0u);
}

TEST_F(Devices, SelectByIdTellsTheTableSpectrophotometerFromTheHandHeld) {
  // "Orvix1" reports 22, equal to the table's serial number, so it is taken for kDeviceVxIO;
  // "Orvix0" reports 11 and is therefore the hand-held one.
  EXPECT_EQ(VxSelectDeviceById(kDeviceVxIO), kQsaOk);
  EXPECT_EQ(fake.options["DeviceType"], "Orvix1");
  EXPECT_TRUE(VxIsCurrentSdkDevice(kDeviceVxIO));
  EXPECT_FALSE(VxIsCurrentSdkDevice(kDeviceTarvik));
  EXPECT_EQ(VxSelectDeviceById(kDeviceTarvik), kQsaOk);
  EXPECT_EQ(fake.options["DeviceType"], "Orvix0");
  EXPECT_TRUE(VxIsCurrentSdkDevice(kDeviceTarvik));
  // The LCD id selects the display colorimeter, which is then recognised under the general display
  // id: the screen type is not part of the SDK's device type.
  EXPECT_EQ(VxSelectDeviceById(kDeviceVxDisplayLCD), kQsaOk);
  EXPECT_TRUE(VxIsCurrentSdkDevice(kDeviceVxDisplay));
  EXPECT_EQ(VxSelectDeviceById("Unknown"), kQsaOk);
  EXPECT_FALSE(VxIsCurrentSdkDevice(""));

  // Only the table's instrument: no hand-held one fits, the one before stays.
  fake.instruments = {{"Orvix0", "22"}, {"OrvixDisplay", "33"}};
  // "Orvix0" now carries the table's serial 22 and so no longer passes as hand-held. Starting from
  // "OrvixDisplay" makes it visible that a failed search puts the earlier type back.
  fake.options["DeviceType"] = "OrvixDisplay";
  EXPECT_EQ(VxSelectDeviceById(kDeviceTarvik), kQsaNoDevice);
  EXPECT_EQ(fake.options["DeviceType"], "OrvixDisplay");
}

TEST_F(Devices, TheCurrentDeviceFollowsTheSdksDevice) {
  struct Case {
    const char* type;
    const char* id;
  } const cases[] = {{"Orvix1", kDeviceVxIO}, {"Orvix0", kDeviceTarvik}, {"OrvixDisplay", kDeviceVxDisplay}};
  for (const Case& c : cases) {
    // Without this release a device kept from the case before could be returned in place of one
    // made for the new type.
    VxReleaseCurrentDevices();
    fake.options["DeviceType"] = c.type;
    TTarvikDevice* device = VxGetCurrentDevice(true);
    ASSERT_NE(device, nullptr) << c.type;
    EXPECT_STREQ(device->GetId(), c.id);
    EXPECT_EQ(fake.options["DeviceType"], c.type);
    EXPECT_EQ(VxGetCurrentDevice(false), device) << "kept while connected and of the same type";
  }
  // Without the table the table's spectrophotometer is a hand-held one.
  VxReleaseCurrentDevices();
  // Serial 22 is unchanged, but with no table to compare it with the same instrument gets the
  // hand-held id, and no table device is made.
  fake.table = false;
  fake.options["DeviceType"] = "Orvix1";
  EXPECT_STREQ(VxGetCurrentDevice(true)->GetId(), kDeviceTarvik);
  EXPECT_EQ(VxGetCurrentTableDevice(true), nullptr);
}

TEST_F(Devices, UnpluggingDeletesTheDeviceAndPluggingMakesANewOne) {
  fake.options["DeviceType"] = "OrvixDisplay";
  ASSERT_NE(VxGetCurrentDevice(true), nullptr);
  for (FakeInstrument& instrument : fake.instruments) instrument.plugged = false;
  // The first call after unplugging must already drop the kept device, or callers would go on
  // holding a dead one; the second shows that no replacement is made while nothing is plugged in.
  EXPECT_EQ(VxGetCurrentDevice(false), nullptr);
  EXPECT_EQ(VxGetCurrentDevice(true), nullptr);
  // Index 2 is the display colorimeter in the list from SetUp.
  fake.instruments[2].plugged = true;
  fake.options["DeviceType"] = "OrvixDisplay";
  TTarvikDevice* again = VxGetCurrentDevice(true);
  ASSERT_NE(again, nullptr);
  // The id is compared and not the pointer, because a new object may be given the address of the
  // deleted one.
  EXPECT_STREQ(again->GetId(), kDeviceVxDisplay);
}

TEST_F(Devices, TheTableDeviceRecordIsKeptApart) {
  fake.options["DeviceType"] = "Orvix1";
  TOrvixIODevice* table = VxGetCurrentTableDevice(true);
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->GetId(), kDeviceVxIO);
  EXPECT_EQ(VxGetCurrentTableDevice(false), table);
  // The instruments stay plugged in here: losing the table alone is enough to lose the table
  // device.
  fake.table = false;
  EXPECT_EQ(VxGetCurrentTableDevice(false), nullptr);
}

// The SDK's filter number becomes a word: "2" gives UVcut, "1" gives No, and 7 gives Undefined.
// The second reflective kind leaves out illumination and observer angle, and the emissive kinds
// leave out the white base.
TEST_F(Devices, MeasurementDescriptors) {
  fake.options["Colorimetric.WhiteBase"] = "Abs";
  struct Case {
    int32_t kind;
    const char* filter;
    const char* expected;
  } const cases[] = {
      {kDeviceReflective, "2", "Illumination=D50  ObserverAngle=2\xB0  WhiteBase=Abs  Filter=UVcut"},
      {kDeviceReflectiveSecond, "2", "WhiteBase=Abs  Filter=UVcut"},
      {kDeviceEmissive, "1", "Illumination=Emission  Filter=No"},
      {kDeviceEmissiveAmbient, "7", "Illumination=Emission  Filter=Undefined"},
  };
  for (const Case& c : cases) {
    PromptedDevice device(kDeviceTarvik);
    fake.options["PhysicalFilter"] = c.filter;
    device.SelectKindQuiet(c.kind);
    EXPECT_EQ(Descriptor(device), c.expected) << c.kind;
  }
  // A white-base text of any length fits the descriptor's buffer.
  fake.options["Colorimetric.WhiteBase"] = std::string(5000, 'W');
  TTarvikDevice device(kDeviceTarvik);
  // Strictly less, since the terminating zero needs a place in the buffer too.
  EXPECT_LT(Descriptor(device).size(), static_cast<size_t>(kDeviceDescriptorSize));

  // The base class answers with a fixed text, quoted and separated by tabs. The white-base option
  // still holds the 5000 letters at this point, so "Abs" cannot have come from the SDK.
  TDevice base(kDeviceTarvik);
  char text[kDeviceDescriptorSize];
  ASSERT_EQ(base.GetMeasurementDescriptor(text), kQsaOk);
  EXPECT_STREQ(text, "\"Illumination=Unknown\tObserverAngle=2\xB0\tWhiteBase=Abs\tFilter=None\"");
  EXPECT_EQ(base.GetMeasurementDescriptor(nullptr), kQsaBadArgument);
}

TEST_F(Devices, BaseDeviceIdentitiesAndDefaults) {
  TDevice base(kDeviceVxIO);
  // The device's own id stands second, so a match needs the walk to go past the first entry. A
  // zero count or a null list matches nothing.
  const char* ids[] = {kDeviceTarvik, kDeviceVxIO};
  EXPECT_EQ(base.HasAnyId(ids, 2), 1);
  EXPECT_EQ(base.HasAnyId(ids, 0), 0);
  EXPECT_EQ(base.HasAnyId(nullptr, 2), 0);
  EXPECT_EQ(base.HasId(nullptr), 0);
  EXPECT_EQ(base.IsKindSupported(kDeviceReflective), kQsaKindNotSupported);
  double conditions[kDeviceConditionValues];
  EXPECT_EQ(base.GetDefaultConditions(conditions), conditions);
  EXPECT_EQ(conditions[2], 255);
  EXPECT_EQ(conditions[3], 0);
}

TEST_F(Devices, ReadScanReadsAtMostMaxSamples) {
  PromptedDevice device(kDeviceTarvik);
  ASSERT_EQ(device.SelectKindQuiet(kDeviceReflective), kQsaOk);
  ASSERT_EQ(device.SetMeasurementMode(kModeScanningReflectance), kQsaOk);
  EXPECT_EQ(fake.options["Recognition"], "yes");
  // Ten samples more than the arrays have room for. The count must be cut to 30 and just 30
  // spectra fetched, as a 31st would be written past the end of the arrays.
  fake.sampleCount = 40;
  double colours[30][3];
  double spectra[30][kDeviceSpectrumBands];
  int32_t count = 0;
  ASSERT_EQ(device.ReadScan(kQsaSigLab, colours, spectra, 30, &count), kQsaOk);
  EXPECT_EQ(count, 30);
  EXPECT_EQ(fake.CountCalls("spectrum"), 30u);
  EXPECT_FLOAT_EQ(spectra[29][5], FakeOrvixIO::SampleBand(29, 5));
  double lab[3];
  // The colours are worked out from the spectra, so converting the last spectrum here must give
  // the same L*.
  ASSERT_EQ(QsaSpectrumToColor(spectra[29], nullptr, nullptr, kQsaSigLab, lab), kQsaOk);
  EXPECT_NEAR(colours[29][0], lab[0], 1e-9);

  // A negative sample count is the SDK's failure. The count is set to 0 and does not keep the 30
  // of the read before, so a caller looping over it touches no stale rows.
  fake.sampleCount = -1;
  EXPECT_EQ(device.ReadScan(kQsaSigLab, colours, spectra, 30, &count), kQsaDeviceCallFailed);
  EXPECT_EQ(count, 0);
  // The sample count is still -1, which would give kQsaDeviceCallFailed; the other status shows
  // that a single mode is refused before samples are asked for.
  ASSERT_EQ(device.SetMeasurementMode(kModeSingleReflectance), kQsaOk);
  EXPECT_EQ(device.ReadScan(kQsaSigLab, colours, spectra, 30, &count), kQsaKindNotSupported);
}

TEST_F(Devices, MeasurementModesAreProbedAndPutBack) {
  TTarvikDevice device(kDeviceTarvik);
  fake.options["MeasurementMode"] = "SingleReflectance";
  fake.calls.clear();
  // 6 lies outside the known modes and is refused without an SDK call.
  EXPECT_EQ(device.IsMeasurementModeSupported(6), kQsaBadArgument);
  EXPECT_TRUE(fake.calls.empty());
  fake.unsupportedModes = {"ScanningAmbientLight"};
  EXPECT_EQ(device.IsMeasurementModeSupported(kModeScanningReflectance), kQsaOk);
  EXPECT_EQ(device.IsMeasurementModeSupported(kModeScanningAmbientLight), kQsaKindNotSupported);
  // Support is found by trying the mode on the SDK, so the mode that was set before must be back
  // after both a successful and a refused probe.
  EXPECT_EQ(fake.options["MeasurementMode"], "SingleReflectance");
  // A mode for another kind is refused without asking the SDK.
  EXPECT_EQ(device.SetMeasurementMode(kModeSingleEmission), kQsaKindNotSupported);
  fake.failingKeys = {"MeasurementMode"};
  EXPECT_EQ(device.SetMeasurementMode(kModeSingleReflectance), kQsaDeviceCallFailed);
}

TEST_F(Devices, CalibrationPromptsOnceAndCancelKeepsTheHold) {
  PromptedDevice device(kDeviceTarvik);
  device.SelectKindQuiet(kDeviceReflective);
  const int32_t modes[] = {kModeSingleReflectance, kModeScanningReflectance, kModeSingleReflectance};
  EXPECT_EQ(device.CalibrateWithPrompts(modes, 3, 0, nullptr), kQsaOk);
  EXPECT_EQ(device.questions, 1);
  EXPECT_EQ(device.lastQuestion, kCalibrateSpectroQuestion);
  // One question covers the whole list, but the calibration runs once per entry: the repeated
  // single mode is not skipped, hence three and not two.
  EXPECT_EQ(fake.calibrations, 3);
  EXPECT_EQ(device.IsCalibratedFor(kModeScanningReflectance), 1);

  device.answer = kQsaCancelled;
  fake.options["VxTHoldPosition"] = "yes";
  EXPECT_EQ(device.CalibrateWithPrompts(modes, 3, 0, nullptr), kQsaCancelled);
  // Still the three from the first run: the cancel comes before the instrument is touched, and so
  // the hold stays "yes". The earlier calibration no longer counts, however, as the check for the
  // single mode shows.
  EXPECT_EQ(fake.calibrations, 3);
  EXPECT_EQ(fake.options["VxTHoldPosition"], "yes");
  EXPECT_EQ(device.IsCalibratedFor(kModeSingleReflectance), 0);
  // Without prompts nothing is asked.
  EXPECT_EQ(device.Calibrate(modes, 1, 0), kQsaOk);
  // One question from each of the two prompted runs; the call without prompts added none.
  EXPECT_EQ(device.questions, 2);
}

TEST_F(Devices, DisplayColorimeters) {
  fake.options["DeviceType"] = "OrvixDisplay";
  {
    // One that measures ambient light calibrates itself: no question, no calibration.
    PromptedDevice display(kDeviceVxDisplayLCD);
    EXPECT_EQ(display.GetKind(), kDeviceEmissiveAmbient);
    EXPECT_EQ(display.SelectKind(kDeviceEmissive, 0), kQsaOk);
    EXPECT_EQ(fake.options["MeasurementMode"], "SingleEmission");
    EXPECT_EQ(fake.options["ScreenType"], "LCD");
    EXPECT_EQ(display.questions, 0);
    EXPECT_EQ(fake.calibrations, 0);
    // Zero means that no calibration was done, not that one is needed: this display has just been
    // selected for emission successfully.
    EXPECT_EQ(display.IsEmissionCalibrated(), 0);
    EXPECT_EQ(display.IsKindSupported(kDeviceReflective), kQsaKindNotSupported);
  }
  {
    // One that does not is asked for and calibrated.
    fake.unsupportedModes = {"SingleAmbientLight"};
    PromptedDevice display(kDeviceVxDisplayCRT);
    EXPECT_EQ(display.SelectKind(kDeviceEmissive, 0), kQsaOk);
    EXPECT_EQ(display.lastQuestion, kCalibrateDisplayQuestion);
    EXPECT_EQ(display.IsEmissionCalibrated(), 1);
    EXPECT_EQ(fake.options["ScreenType"], "CRT");
  }
  // This id names neither LCD nor CRT, so there is no screen type to give the SDK and the
  // selection is refused.
  TTarvikDevice unknownScreen(kDeviceVxDisplay);
  EXPECT_EQ(unknownScreen.SelectKind(kDeviceEmissive, 0), kQsaNoDevice);
}

TEST_F(Devices, SdkColoursComeYFirstAsYxy) {
  TTarvikDevice device(kDeviceVxDisplay);
  // The fake answers in the SDK's order x, y, Y, and the device moves the last value to the front:
  // 120 goes from index 2 to index 0. The comparison is in float because 0.31f widened to double
  // is not 0.31.
  fake.tristimulus[0] = 0.31f;
  fake.tristimulus[1] = 0.33f;
  fake.tristimulus[2] = 120.0f;
  double yxy[3];
  ASSERT_EQ(device.GetColorValue(kQsaSigYxy, yxy), kQsaOk);
  EXPECT_EQ(fake.options["ColorSpaceDescription.Type"], "CIExyY");
  EXPECT_FLOAT_EQ(yxy[0], 120.0f);
  EXPECT_FLOAT_EQ(yxy[1], 0.31f);
  EXPECT_FLOAT_EQ(yxy[2], 0.33f);
  EXPECT_EQ(device.GetColorValue(kQsaSigRGB, yxy), kQsaKindNotSupported);
}

TEST_F(Devices, OptionsAndNames) {
  TTarvikDevice device(kDeviceTarvik);
  EXPECT_EQ(device.GetOption2009(), 0.0);
  // Options are text in the SDK, so the number has to survive the way to text and back.
  ASSERT_EQ(device.SetOption2009(0.0125), kQsaOk);
  EXPECT_DOUBLE_EQ(device.GetOption2009(), 0.0125);
  device.SetBeep(0);
  EXPECT_EQ(fake.options["Beep"], "no");
  fake.failingKeys = {"Beep"};
  device.SetBeep(1);
  EXPECT_EQ(device.GetBeep(), 0) << "the old flag stays when the SDK refuses";
  EXPECT_STREQ(device.GetShortName(), "VxPro");
  EXPECT_STREQ(TTarvikDevice(kDeviceVxDisplay).GetDisplayName(), "orvix display");
  // The device was made with the hand-held id, yet it answers as an Lt display: the check reads
  // the SDK's current type and subtype, not the device's own id.
  fake.options["DeviceType"] = "OrvixDisplay";
  fake.options["DeviceSubType"] = "Lt";
  EXPECT_EQ(device.IsDisplayLt(), 1);
}

// Atomic because the handler writes them on the device's thread while the test reads them on its
// own.
std::atomic<int> g_running{0};
std::atomic<int> g_mostAtOnce{0};
std::atomic<int> g_runs{0};

// Records the largest number of handlers seen running together. A failed exchange reloads the
// current maximum into most, so the loop ends once another thread has stored a value at least as
// large. The sleep keeps a handler running long enough for an overlap to show.
void SlowKeyHandler(int32_t argument) {
  const int now = ++g_running;
  int most = g_mostAtOnce.load();
  while (now > most && !g_mostAtOnce.compare_exchange_weak(most, now)) {}
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  g_runs += argument;
  --g_running;
}

int32_t g_keyEvent[3];
void RecordKeyEvent(int32_t a, int32_t b, int32_t data) {
  g_keyEvent[0] = a;
  g_keyEvent[1] = b;
  g_keyEvent[2] = data;
}

// Does nothing; its address alone serves to recognise the callback that was installed first.
void PreviousCallback(int32_t, int32_t) {}

// Key presses used to start a thread each that nobody joined: handlers ran
// beside one another and could outlive their device.
TEST_F(Devices, KeyPressesRunTheHandlerOnOneJoinedThread) {
  g_running = 0;
  g_mostAtOnce = 0;
  g_runs = 0;
  {
    // The inner scope ends the device's life before the counters are checked, so its destructor
    // has to wait for a running handler.
    TTarvikDevice device(kDeviceTarvik);
    device.SetKeyHandler(SlowKeyHandler, 1);
    fake.keyPressed = true;
    for (int press = 0; press < 20; ++press) {
      EXPECT_EQ(device.PollKey(), 1);
      EXPECT_EQ(device.PollKey(), 1) << "no second trigger while one is pending";
      // Clearing lets the next poll trigger again. Of the 40 polls, half find a measurement
      // pending, which leaves 20 triggers.
      device.ClearPendingMeasurement();
    }
    EXPECT_EQ(fake.triggers, 20);
    // Gives the handler up to 1000 sleeps of a millisecond to finish a first run; otherwise the
    // device could be destroyed before one had started.
    for (int wait = 0; wait < 1000 && g_runs.load() == 0; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int runs = g_runs.load();
  // At least one and not 20: quick presses need not lead to a run each.
  EXPECT_GE(runs, 1);
  EXPECT_EQ(g_running.load(), 0) << "the handler finished before the device went";
  EXPECT_EQ(g_mostAtOnce.load(), 1);
  // Longer than the handler's own sleep of 2 ms, so a run left behind by the device would have
  // changed the count by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(g_runs.load(), runs);

  // Emissive kinds trigger without the handler.
  TTarvikDevice display(kDeviceVxDisplay);
  display.SetKeyHandler(SlowKeyHandler, 1);
  EXPECT_EQ(display.PollKey(), 1);
  fake.keyPressed = false;
  display.ClearPendingMeasurement();
  EXPECT_EQ(display.PollKey(), 0);
}

TEST_F(Devices, KeyEventsAreForwardedWhileTheDeviceLives) {
  fake.keyCallback = PreviousCallback;
  {
    TTarvikDevice device(kDeviceTarvik);
    device.InstallKeyCallback(RecordKeyEvent, 7);
    EXPECT_EQ(VxGetKeyDevice(), &device);
    ASSERT_NE(fake.keyCallback, nullptr);
    // The SDK's callback carries two numbers; the third, 7, is the value the device was given at
    // installation and adds when it forwards the event.
    fake.keyCallback(3, 4);
    EXPECT_EQ(g_keyEvent[0], 3);
    EXPECT_EQ(g_keyEvent[1], 4);
    EXPECT_EQ(g_keyEvent[2], 7);
  }
  // Destroying the device puts the earlier callback back, so the SDK is not left calling into a
  // deleted device.
  EXPECT_EQ(fake.keyCallback, &PreviousCallback);
  EXPECT_EQ(VxGetKeyDevice(), nullptr);
}

// The table device: reference patches (0, 0) at (10, 20), (0, 4) at
// (10, 68) and (9, 0) at (118, 20): a pitch of 12 in both directions.
class TableDevice : public Devices {
 protected:
  void SetUp() override {
    // Must come first: the base sets "Orvix0" as the current type and would overwrite the one
    // chosen here.
    Devices::SetUp();
    fake.options["DeviceType"] = "Orvix1";
    fake.options["2009"] = "0.01";
  }
  // Places the chart by three corners: a is the first patch, b the last row and c the last column.
  // With 0 for a direction, that corner coincides with a, which is how the tests make charts
  // without a pitch in it.
  void Geometry(int16_t lastColumn, int16_t lastRow) {
    const int16_t a[2] = {0, 0}, b[2] = {0, lastRow}, c[2] = {lastColumn, 0};
    const double ta[2] = {10, 20}, tb[2] = {10, 20.0 + 12 * lastRow}, tc[2] = {10.0 + 12 * lastColumn, 20};
    EXPECT_EQ(table.SetChartGeometry(a, b, c, ta, tb, tc, 0), kQsaOk);
  }
  // Constructed before SetUp binds the fake and destroyed after TearDown unbinds it, so making and
  // deleting a table device must both work without the SDK.
  TOrvixIODevice table;
};

TEST_F(TableDevice, ScanSpeedFromThePatchPitch) {
  Geometry(9, 4);
  EXPECT_EQ(fake.options["VxTScanDelay"], "200");
  EXPECT_EQ(fake.options["VxTScanSpeed"], "245");
  double at[2];
  // Column 3 and row 2 at a pitch of 12: 10 + 36 = 46 and 20 + 24 = 44.
  table.ChartToTable(3, 2, at);
  EXPECT_DOUBLE_EQ(at[0], 46);
  EXPECT_DOUBLE_EQ(at[1], 44);
  table.AdjustScanSpeed();
  EXPECT_EQ(fake.options["VxTScanSpeed"], "231");
  table.AdjustScanSpeed();
  EXPECT_EQ(fake.options["VxTScanSpeed"], "216");
  // The third call changes nothing: 216 is the lowest speed for this geometry, as 245 is the
  // highest when raising.
  table.AdjustScanSpeed();
  EXPECT_EQ(fake.options["VxTScanSpeed"], "216");
  table.RaiseScanSpeed();  // back by the same steps
  EXPECT_EQ(fake.options["VxTScanSpeed"], "231");
  table.RaiseScanSpeed();
  EXPECT_EQ(fake.options["VxTScanSpeed"], "245");
  table.RaiseScanSpeed();
  EXPECT_EQ(fake.options["VxTScanSpeed"], "245");
  // A slow instrument waits longer.
  fake.options["2009"] = "0.02";
  Geometry(9, 4);
  EXPECT_EQ(fake.options["VxTScanDelay"], "300");
}

TEST_F(TableDevice, DegenerateChartsStillMap) {
  // One patch: everything maps to its place, which is measured once.
  Geometry(0, 0);
  EXPECT_EQ(table.IsMappingValid(), 1);
  double at[2];
  // Far outside the one patch on purpose: with no direction to follow, any column and row fall
  // back to the patch's own place.
  table.ChartToTable(5, 7, at);
  EXPECT_DOUBLE_EQ(at[0], 10);
  EXPECT_DOUBLE_EQ(at[1], 20);
  // A row of one patch cannot be scanned, so it becomes one move and one single measurement.
  ASSERT_EQ(table.ScanRow(0), kQsaOk);
  EXPECT_TRUE(fake.rows.empty());
  ASSERT_EQ(fake.moves.size(), 1u);
  EXPECT_EQ(fake.triggers, 1);
  EXPECT_EQ(fake.options["MeasurementMode"], "SingleReflectance");
  EXPECT_EQ(fake.options["5060"], "2");
  // One column of several rows: rows follow the direction from a to b.
  Geometry(0, 4);
  // The corners a and c coincide, so the rows alone give a direction: 20 + 3 * 12 = 56.
  table.ChartToTable(0, 3, at);
  EXPECT_DOUBLE_EQ(at[0], 10);
  EXPECT_DOUBLE_EQ(at[1], 56);
}

TEST_F(TableDevice, AReversedScanComesBackInChartOrder) {
  Geometry(9, 4);
  ASSERT_EQ(table.SelectKindQuiet(kDeviceReflective), kQsaOk);
  fake.sampleCount = 10;
  // From the far end of row 1 the scan runs backwards.
  fake.position[0] = 130;
  fake.position[1] = 32;
  ASSERT_EQ(table.ScanRow(1), kQsaOk);
  ASSERT_EQ(fake.rows.size(), 1u);
  EXPECT_FLOAT_EQ(fake.rows[0][0], 118);
  EXPECT_FLOAT_EQ(fake.rows[0][2], 10);
  EXPECT_EQ(table.IsReversed(), 1);
  EXPECT_EQ(fake.options["MeasurementMode"], "ScanningReflectance");
  double spectra[10][kDeviceSpectrumBands];
  double colours[10][3];
  int32_t count = 0;
  ASSERT_EQ(table.ReadScan(kQsaSigLab, colours, spectra, 10, &count), kQsaOk);
  ASSERT_EQ(count, 10);
  // Sample 0 was taken at the last column, so chart column i holds sample 9 - i.
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(spectra[i][0], FakeOrvixIO::SampleBand(9 - i, 0)) << i;
  EXPECT_GT(colours[0][0], colours[9][0]) << "colours turned with their spectra";
  // The next row starts where the last one ended: forwards again.
  ASSERT_EQ(table.ScanRow(2), kQsaOk);
  EXPECT_EQ(table.IsReversed(), 0);
  // The colours may be null when just the spectra are wanted.
  ASSERT_EQ(table.ReadScan(kQsaSigLab, nullptr, spectra, 10, &count), kQsaOk);
  EXPECT_FLOAT_EQ(spectra[0][0], FakeOrvixIO::SampleBand(0, 0));
}

TEST_F(TableDevice, TableGoneAndReflectanceOnly) {
  TOrvixIODevice fresh;
  // The table answers here, so the -1 comes from the missing geometry alone.
  EXPECT_EQ(fresh.ScanRow(0), -1) << "no chart geometry yet";
  EXPECT_EQ(table.IsKindSupported(kDeviceEmissive), kQsaKindNotSupported);
  EXPECT_EQ(table.IsMeasurementModeSupported(kModeSingleEmission), kQsaKindNotSupported);
  EXPECT_EQ(table.SetMeasurementMode(kModeSingleAmbientLight), kQsaKindNotSupported);
  table.SetBeep(1);
  // The device remembers the wish to beep, but the SDK's own beep stays off for the table.
  EXPECT_EQ(fake.options["Beep"], "no");
  EXPECT_EQ(table.GetBeep(), 1);
  const double to[2] = {5, 6};
  EXPECT_EQ(table.MoveTo(to, 1), kQsaOk);
  EXPECT_EQ(fake.options["VxTIsVisorCoordinate"], "yes");
  fake.table = false;
  double at[2];
  EXPECT_EQ(table.MoveTo(to, 0), kQsaNoTable);
  EXPECT_EQ(table.GetPosition(at, 0), kQsaNoTable);
  EXPECT_EQ(table.Park(), kQsaNoTable);
  EXPECT_EQ(table.Hold(1), kQsaNoTable);
  EXPECT_EQ(table.Reconnect(), kQsaNoTable);
  // Unlike the moves above, this just sets an SDK option and so succeeds without a table.
  EXPECT_EQ(table.SetElectrostaticFoil(1), kQsaOk);
  EXPECT_EQ(fake.options["VxTEnableElectrostaticFoil"], "yes");
}

TEST_F(Devices, TheMainWindowSeesTheCurrentDevice) {
  TVxDeviceInstrumentView view;
  struct Case {
    const char* type;
    const char* subType;
    const char* folder;
    int32_t serial;
  } const cases[] = {{"Orvix0", "", "VxPro", 11},
                     {"OrvixDisplay", "", "VxDisplay", 33},
                     {"OrvixDisplay", "Lt", "VxDisplayLT", 33}};
  for (const Case& c : cases) {
    // The last two cases share one SDK type, so the device is released to have the subtype seen on
    // a fresh one.
    VxReleaseCurrentDevices();
    fake.options["DeviceType"] = c.type;
    fake.options["DeviceSubType"] = c.subType;
    EXPECT_EQ(view.IsConnected(), 1) << c.type;
    EXPECT_EQ(view.GetSerialNumber(), c.serial);
    EXPECT_STREQ(VxInstrumentHelpFolder(&view), c.folder);
  }
  fake.keyPressed = true;
  EXPECT_EQ(view.IsKeyPressed(), 1);
  // Unplugged: nothing answers, and no serial number is seen.
  for (FakeInstrument& instrument : fake.instruments) instrument.plugged = false;
  EXPECT_EQ(view.IsConnected(), 0);
  // The view reports 0 for a missing device, where VxGetDeviceSerialNumber gives -1 without an
  // SDK.
  EXPECT_EQ(view.GetSerialNumber(), 0);
  EXPECT_STREQ(VxInstrumentHelpFolder(&view), "VxUnknown");
}

}  // namespace
