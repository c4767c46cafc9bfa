#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/tristimulus.h"
#include "outside/orvixio/simulated_sdk.h"
#include "outside/orvixio/tests/fogra_reference.h"

namespace {

// A screen showing one colour inside a painted rectangle and black around.
class PaintedScreen : public ScreenSource {
 public:
  int painted[4] = {0, 0, 0, 0};
  double colour[3] = {0, 0, 0};
  int lastRect[4] = {};
  bool ReadMean(const int rect[4], double rgb[3]) override {
    for (int k = 0; k < 4; ++k) lastRect[k] = rect[k];
    const bool inside = rect[0] >= painted[0] && rect[1] >= painted[1] &&
                        rect[0] + rect[2] <= painted[0] + painted[2] && rect[1] + rect[3] <= painted[1] + painted[3];
    for (int k = 0; k < 3; ++k) rgb[k] = inside ? colour[k] : 0;
    return true;
  }
  void Size(int* width, int* height) override {
    *width = 800;
    *height = 600;
  }
};

// A monitor whose light is linear in the drive: Y = 200 x (r + g + b) / 3
// at x, y = 0.3, 0.3 + 0.1 r.
class LinearMonitor : public MonitorSource {
 public:
  void Light(const double rgb[3], double yxy[3]) override {
    yxy[0] = 200 * (rgb[0] + rgb[1] + rgb[2]) / 3;
    yxy[1] = 0.3;
    yxy[2] = 0.3 + 0.1 * rgb[0];
  }
};

OrvixIOSettings Settings(const char* text) {
  OrvixIOSettings s;
  std::string error;
  EXPECT_TRUE(OrvixIOParseSettings(text, &s, &error)) << error;
  return s;
}

class SdkTest : public testing::Test {
 protected:
  PaintedScreen screen;
  LinearMonitor monitor;
  std::unique_ptr<SimulatedSdk> sdk;
  void Start(const char* settings) { sdk = std::make_unique<SimulatedSdk>(Settings(settings), &screen, &monitor); }
  std::vector<float> Colour(const char* space, int sample) {
    std::vector<float> out(3);
    EXPECT_EQ(sdk->SetOption("ColorSpaceDescription.Type", space), 0);
    EXPECT_EQ(sdk->GetTristimulus(out.data(), sample), 0) << sdk->GetOption("LastError");
    return out;
  }
};

TEST_F(SdkTest, DevicesAnswerToTheirTypesWithTheirSerialNumbers) {
  Start("devices = handheld, table, display");
  struct Row {
    const char* type;
    int answers;
    const char* serial;
    const char* subtype;
  } rows[] = {{"Orvix", 0, "104231", "Pro"},       {"Orvix0", 0, "104231", "Pro"},
              {"Orvix1", 0, "204417", "Pro"},      {"Orvix2", 1, "-1", ""},
              {"OrvixDisplay", 0, "300561", "Std"}, {"Orvix255", 1, "-1", ""}};
  for (const Row& r : rows) {
    ASSERT_EQ(sdk->SetOption("DeviceType", r.type), 0);
    EXPECT_EQ(sdk->CheckDevice(), r.answers) << r.type;
    EXPECT_EQ(sdk->GetOption("SerialNumber"), r.serial) << r.type;
    EXPECT_EQ(sdk->GetOption("DeviceSubType"), r.subtype) << r.type;
    EXPECT_EQ(sdk->GetOption("VxTVxSerialNumber"), "204417");
  }
  EXPECT_NE(sdk->SetOption("DeviceType", "Scanner"), 0);
  EXPECT_EQ(sdk->GetOption("DeviceType"), "Orvix255");
  EXPECT_EQ(sdk->SetOption("Reset", "All"), 0);
  EXPECT_EQ(sdk->GetOption("DeviceType"), "Orvix0");
  EXPECT_EQ(sdk->CheckTable(), 0);

  Start("devices = display_lt");
  EXPECT_EQ(sdk->GetOption("DeviceType"), "OrvixDisplay");
  EXPECT_EQ(sdk->GetOption("DeviceSubType"), "Lt");
  EXPECT_EQ(sdk->GetOption("VxTVxSerialNumber"), "0");
  EXPECT_NE(sdk->CheckTable(), 0);
  ASSERT_EQ(sdk->SetOption("DeviceType", "Orvix0"), 0);
  EXPECT_NE(sdk->CheckDevice(), 0);
  EXPECT_NE(sdk->TriggerMeasurement(), 0);
  EXPECT_EQ(sdk->GetOption("LastError"), "No device connected");

  // Without any device no type is current, and every call answers so.
  Start("devices = none");
  EXPECT_EQ(sdk->GetOption("DeviceType"), "");
  EXPECT_NE(sdk->CheckDevice(), 0);
  EXPECT_NE(sdk->TriggerMeasurement(), 0);
  EXPECT_EQ(sdk->GetOption("SerialNumber"), "-1");
}

TEST_F(SdkTest, EachDeviceTakesOnlyItsMeasurementModes) {
  Start("devices = handheld, table, display_ambient");
  struct Row {
    const char* type;
    const char* modes;
  } rows[] = {
      {"Orvix0", "SingleEmission;SingleReflectance;SingleAmbientLight;ScanningReflectance;ScanningAmbientLight"},
      {"Orvix1", "SingleReflectance;ScanningReflectance"},
      {"OrvixDisplay", "SingleEmission;SingleAmbientLight"}};
  for (const Row& r : rows) {
    ASSERT_EQ(sdk->SetOption("DeviceType", r.type), 0);
    EXPECT_EQ(sdk->GetOption("AvailableMeasurementModes"), r.modes);
    const std::string before = sdk->GetOption("MeasurementMode");
    for (const char* mode : {"SingleEmission", "SingleReflectance", "SingleAmbientLight", "ScanningReflectance",
                             "ScanningAmbientLight", "Scanning"}) {
      const bool offered = (";" + std::string(r.modes) + ";").find(";" + std::string(mode) + ";") != std::string::npos;
      EXPECT_EQ(sdk->SetOption("MeasurementMode", mode) == 0, offered) << r.type << " " << mode;
      EXPECT_EQ(sdk->GetOption("MeasurementMode"), offered ? std::string(mode) : before);
      EXPECT_EQ(sdk->SetOption("MeasurementMode", before), 0);
    }
  }
}

TEST_F(SdkTest, CalibrationReportsTheTileFaultsInLastError) {
  struct Row {
    const char* settings;
    const char* type;
    const char* skipCheck;  // option set to "0" before calibrating
    int result;
    const char* text;
  } rows[] = {{"tile = clean", "Orvix0", "", 0, "no error"},
              {"tile = dirty", "Orvix0", "", 1, "dirty"},
              {"tile = misplaced", "Orvix1", "", 1, "placed properly"},
              {"tile = dirty", "OrvixDisplay", "", 0, "no error"},
              {"tile = dirty", "Orvix1", "5040", 0, "no error"},
              {"tile = dirty", "Orvix1", "5041", 1, "dirty"},
              {"tile = misplaced", "Orvix1", "5041", 0, "no error"}};
  for (const Row& r : rows) {
    Start(r.settings);
    ASSERT_EQ(sdk->SetOption("DeviceType", r.type), 0);
    if (*r.skipCheck) {
      ASSERT_EQ(sdk->SetOption(r.skipCheck, "0"), 0);
    }
    EXPECT_EQ(sdk->Calibrate(), r.result) << r.settings;
    EXPECT_NE(sdk->GetOption("LastError").find(r.text), std::string::npos) << sdk->GetOption("LastError");
  }
  Start("");
  sdk->Options().FailNext(4, "Calibration failed: lamp");
  EXPECT_EQ(sdk->Calibrate(), 1);
  EXPECT_EQ(sdk->GetOption("LastError"), "Calibration failed: lamp");
  EXPECT_EQ(sdk->Calibrate(), 0);
}

// The colorimeter measures the mean of what is painted under its sensor
// (centred by default), through the monitor; its spectrum gives the same
// colour as its tristimulus answer.
TEST_F(SdkTest, TheDisplayColorimeterMeasuresWhatIsPaintedUnderItsSensor) {
  Start("devices = display; saturation = 150");
  const int painted[4] = {300, 200, 200, 200};
  std::copy(painted, painted + 4, screen.painted);
  const double colour[3] = {255, 51, 102};
  std::copy(colour, colour + 3, screen.colour);
  ASSERT_EQ(sdk->SetOption("MeasurementMode", "SingleEmission"), 0);
  ASSERT_EQ(sdk->Calibrate(), 0);
  ASSERT_EQ(sdk->TriggerMeasurement(), 0);
  EXPECT_EQ(screen.lastRect[0], (800 - 32) / 2);
  EXPECT_EQ(screen.lastRect[1], (600 - 32) / 2);
  ASSERT_EQ(sdk->SampleCount(), 1);
  const std::vector<float> xyY = Colour("CIExyY", 0);
  EXPECT_NEAR(xyY[0], 0.3, 1e-5);
  EXPECT_NEAR(xyY[1], 0.4, 1e-5);
  EXPECT_NEAR(xyY[2], 200 * 1.6 / 3, 1e-3);
  const std::vector<float> xyz = Colour("CIEXYZ", 0);
  float spectrum[36];
  ASSERT_EQ(sdk->GetSpectrum(spectrum, 0), 0);
  double wide[36], fromSpectrum[3];
  std::copy(spectrum, spectrum + 36, wide);
  ASSERT_EQ(QsaSpectrumToXYZScaled(wide, nullptr, fromSpectrum), kQsaOk);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(fromSpectrum[k], xyz[k], 1e-3 * xyz[1]);
  EXPECT_EQ(sdk->GetOption("LastError"), "no error");

  screen.colour[1] = screen.colour[2] = 255;  // 200 cd/m2: above the sensor's range
  ASSERT_EQ(sdk->TriggerMeasurement(), 0);
  EXPECT_EQ(sdk->GetOption("LastError"), "Sensor is saturated");
  EXPECT_NEAR(Colour("CIExyY", 0)[2], 150, 1e-3);
  EXPECT_NE(sdk->GetTristimulus(nullptr, 0), 0);
  float out[3];
  EXPECT_NE(sdk->GetTristimulus(out, 1), 0);
  EXPECT_EQ(sdk->SetOption("ColorSpaceDescription.Type", "CIEUVW"), 0);
  EXPECT_NE(sdk->GetTristimulus(out, 0), 0);

  Start("devices = display; sensor = 10, 10, 8, 8");  // off the painted window: black
  ASSERT_EQ(sdk->TriggerMeasurement(), 0);
  EXPECT_EQ(screen.lastRect[0], 10);
  EXPECT_NEAR(Colour("CIExyY", 0)[2], 0, 1e-6);
  EXPECT_EQ(sdk->GetOption("SensorRect"), "10,10,8,8");
  ASSERT_EQ(sdk->SetOption("SensorRect", "320, 220, 16, 16"), 0);  // moved onto the window
  ASSERT_EQ(sdk->TriggerMeasurement(), 0);
  EXPECT_EQ(screen.lastRect[1], 220);
  EXPECT_GT(Colour("CIExyY", 0)[2], 100);
  EXPECT_NE(sdk->SetOption("SensorRect", "320, 220, 0, 16"), 0);
  EXPECT_NE(sdk->GetOption("LastError").find("not understood"), std::string::npos);
  EXPECT_EQ(sdk->GetOption("SensorRect"), "320,220,16,16");
  // The option holds the rectangle alone: a further setting item in it is refused, not applied.
  EXPECT_NE(sdk->SetOption("SensorRect", "1, 1, 8, 8; devices = table"), 0);
  EXPECT_EQ(sdk->GetOption("SensorRect"), "320,220,16,16");
  EXPECT_NE(sdk->CheckTable(), 0);
}

TEST_F(SdkTest, AmbientModesMeasureTheRoomsLight) {
  Start("devices = display_ambient; ambient_lux = 250; ambient_kelvin = 5000");
  ASSERT_EQ(sdk->SetOption("MeasurementMode", "SingleAmbientLight"), 0);
  ASSERT_EQ(sdk->TriggerMeasurement(), 0);
  ASSERT_EQ(sdk->SampleCount(), 1);
  const std::vector<float> xyY = Colour("CIExyY", 0);
  EXPECT_NEAR(xyY[2], 250, 0.01);
  EXPECT_NEAR(xyY[0], 0.3457, 0.002);  // CIE daylight of 5000 K (D50)
  EXPECT_NEAR(xyY[1], 0.3585, 0.002);

  Start("devices = handheld");
  ASSERT_EQ(sdk->SetOption("MeasurementMode", "ScanningAmbientLight"), 0);
  ASSERT_EQ(sdk->TriggerMeasurement(), 0);
  EXPECT_EQ(sdk->SampleCount(), 10);
}

// The hand-held instrument reads the chart of the press with the
// configured scatter: single patches one after the other, strips in order.
TEST_F(SdkTest, HandHeldReadingsGiveThePrintedColoursWithinTheNoise) {
  Start("devices = handheld; strip = 40; noise = 0.15; seed = 3");
  auto printed = [&](int patch) {
    std::vector<double> lab(3);
    sdk->Chart().PatchLab(patch, lab.data());
    return lab;
  };
  ASSERT_EQ(sdk->SetOption("MeasurementMode", "ScanningReflectance"), 0);
  EXPECT_NE(sdk->TriggerMeasurement(), 0);  // not calibrated yet
  EXPECT_NE(sdk->GetOption("LastError").find("calibration"), std::string::npos);
  ASSERT_EQ(sdk->Calibrate(), 0);
  sdk->PlaceHandHeld(0, 2);
  ASSERT_EQ(sdk->TriggerMeasurement(), 0);
  ASSERT_EQ(sdk->SampleCount(), 40);
  double sum = 0, worst = 0;
  for (int i = 0; i < 40; ++i) {
    const std::vector<float> lab = Colour("CIELab", i);
    const double measured[3] = {lab[0], lab[1], lab[2]};
    const double d = DeltaE76(measured, printed(80 + i).data());
    sum += d;
    worst = std::max(worst, d);
    // The spectrum is the reading's: the colour library's D50 weights give
    // nearly its colour (they weigh the bands a little otherwise).
    float spectrum[36];
    ASSERT_EQ(sdk->GetSpectrum(spectrum, i), 0);
    double wide[36], fromSpectrum[3], labFromSpectrum[3];
    std::copy(spectrum, spectrum + 36, wide);
    ASSERT_EQ(QsaSpectrumToXYZ(wide, nullptr, nullptr, fromSpectrum, nullptr), kQsaOk);
    QsaXYZToLab(fromSpectrum, QsaD50White, labFromSpectrum);
    EXPECT_LT(DeltaE76(labFromSpectrum, measured), 0.5);
  }
  EXPECT_GT(sum / 40, 0.1);
  EXPECT_LT(sum / 40, 0.45);
  EXPECT_LT(worst, 1.5);
  ASSERT_EQ(sdk->TriggerMeasurement(), 0);  // the next strip
  const std::vector<float> first = Colour("CIELab", 0);
  const double next[3] = {first[0], first[1], first[2]};
  EXPECT_LT(DeltaE76(next, printed(120).data()), 1.5);

  ASSERT_EQ(sdk->SetOption("MeasurementMode", "SingleReflectance"), 0);
  sdk->PlaceHandHeld(8, 0);
  for (int patch : {8, 9}) {
    ASSERT_EQ(sdk->TriggerMeasurement(), 0);
    ASSERT_EQ(sdk->SampleCount(), 1);
    const std::vector<float> lab = Colour("CIELab", 0);
    const double measured[3] = {lab[0], lab[1], lab[2]};
    EXPECT_LT(DeltaE76(measured, printed(patch).data()), 1.5);
  }
}

// The slipped swipe (the third here) misses its strip's first patch; the
// user swipes that strip again, whole, and goes on with the next.
TEST_F(SdkTest, ASlippedSwipeMissesTheFirstPatchAndTheStripIsSweptAgain) {
  Start("devices = handheld; strip = 10; noise = 0; seed = 5; slip = 3");
  ASSERT_EQ(sdk->SetOption("MeasurementMode", "ScanningReflectance"), 0);
  ASSERT_EQ(sdk->Calibrate(), 0);
  const struct {
    int samples, firstPatch;
  } swipes[] = {{10, 0}, {10, 10}, {9, 21}, {10, 20}, {10, 30}};
  for (const auto& swipe : swipes) {
    ASSERT_EQ(sdk->TriggerMeasurement(), 0);
    ASSERT_EQ(sdk->SampleCount(), swipe.samples);
    double printed[3];
    sdk->Chart().PatchLab(swipe.firstPatch, printed);
    const std::vector<float> lab = Colour("CIELab", 0);
    const double measured[3] = {lab[0], lab[1], lab[2]};
    EXPECT_LT(DeltaE76(measured, printed), 0.5) << "swipe from patch " << swipe.firstPatch;
  }
}

// Each line written to the key file is one press of the key, seen once.
TEST_F(SdkTest, EachLineOfTheKeyFileIsOnePress) {
  const std::string keys = testing::TempDir() + "orvixio_keys.txt";
  std::remove(keys.c_str());
  Start(("devices = handheld; key_file = " + keys).c_str());
  SimKeyCallback pressed = nullptr;
  EXPECT_NE(sdk->CheckKey(&pressed), 0);  // no file yet: no press
  std::ofstream(keys, std::ios::app) << "press\npress\n";
  EXPECT_EQ(sdk->CheckKey(&pressed), 0);
  EXPECT_EQ(sdk->CheckKey(&pressed), 0);
  EXPECT_NE(sdk->CheckKey(&pressed), 0);
  std::ofstream(keys, std::ios::app) << "press\n";
  EXPECT_EQ(sdk->CheckKey(&pressed), 0);
  EXPECT_NE(sdk->CheckKey(&pressed), 0);
  std::remove(keys.c_str());
}

// The hand puts the table's head on its places only for the key presses
// the program waits for (a key callback installed), one place a press.
TEST_F(SdkTest, TheHandPutsTheHeadOnItsPlacesForAwaitedKeyPresses) {
  Start("devices = table; key_every = 1; table_hand = 40, 30, 104, 30");
  float x = 0, y = 0;
  SimKeyCallback pressed = nullptr;
  sdk->CheckKey(&pressed);  // no callback: the head stays parked
  ASSERT_EQ(sdk->GetTablePosition(&x, &y), 0);
  EXPECT_EQ(x, 0);
  sdk->SetKeyCallback([](int, int) {});
  const float places[][2] = {{40, 30}, {104, 30}, {104, 30}};  // the hand has no third place: the head stays
  for (const auto& place : places) {
    sdk->CheckKey(&pressed);
    EXPECT_NE(pressed, nullptr);
    ASSERT_EQ(sdk->GetTablePosition(&x, &y), 0);
    EXPECT_EQ(x, place[0]);
    EXPECT_EQ(y, place[1]);
  }
}

// A hand that strays across its strip reads some of the neighbouring
// strip: the further the stray, the more the readings leave the strip's
// colours (no instrument noise here; the SDK's CIELAB takes the ICC D50
// white, a little off the instrument's own).
TEST_F(SdkTest, AStrayingHandTakesInTheNeighbouringStrip) {
  const struct {
    const char* stray;
    double least, most;
  } cases[] = {{"strip_error = 0", 0, 0.05}, {"strip_error = 0.5", 0, 0.05}, {"strip_error = 4", 1.0, 100}};
  for (const auto& c : cases) {
    Start((std::string("devices = handheld; strip = 40; noise = 0; seed = 5; ") + c.stray).c_str());
    ASSERT_EQ(sdk->SetOption("MeasurementMode", "ScanningReflectance"), 0);
    ASSERT_EQ(sdk->Calibrate(), 0);
    double worst = 0;
    for (int strip = 0; strip < 20; ++strip) {
      ASSERT_EQ(sdk->TriggerMeasurement(), 0);
      for (int i = 0; i < sdk->SampleCount(); ++i) {
        const std::vector<float> lab = Colour("CIELab", i);
        const double measured[3] = {lab[0], lab[1], lab[2]};
        double truth[3];
        sdk->Chart().PatchLab(strip * 40 + i, truth);
        worst = std::max(worst, DeltaE76(measured, truth));
      }
    }
    EXPECT_GE(worst, c.least) << c.stray;
    EXPECT_LE(worst, c.most) << c.stray;
  }
}

TEST_F(SdkTest, TheKeyIsSeenOnceAndCallsTheCallback) {
  static int calls = 0;
  Start("key_every = 3");
  SimKeyCallback run = nullptr;
  EXPECT_EQ(sdk->SetKeyCallback([](int, int) { ++calls; }), nullptr);
  EXPECT_NE(sdk->CheckKey(&run), 0);
  SimKeyCallback pressed = sdk->PressKey();
  ASSERT_NE(pressed, nullptr);
  pressed(1, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sdk->CheckKey(&run), 0);
  EXPECT_EQ(run, nullptr);
  EXPECT_EQ(sdk->CheckKey(&run), 0);  // the third query: a press of its own
  EXPECT_NE(run, nullptr);
  EXPECT_NE(sdk->CheckKey(&run), 0);
  EXPECT_NE(sdk->SetKeyCallback(nullptr), nullptr);
}

// The table's chart lies with its strips along y: strip s at x = 40 + 10 s,
// patch p at y = 30 + 10 p.  A scan reads the patches in the order it
// passes them.
TEST_F(SdkTest, TableScansReadTheStripInTheOrderOfTravel) {
  Start("devices = handheld, table; strip = 40; noise = 0.15");
  std::vector<FograPatch> fogra(sdk->Chart().PatchCount());
  for (size_t i = 0; i < fogra.size(); ++i) sdk->Chart().PatchLab(int(i), fogra[i].lab);
  ASSERT_EQ(sdk->SetOption("DeviceType", "Orvix1"), 0);
  ASSERT_EQ(sdk->SetOption("MeasurementMode", "ScanningReflectance"), 0);
  EXPECT_EQ(sdk->ScanTableRow(70, 30, 70, 420), kSimNeedsCalibration);
  ASSERT_EQ(sdk->Calibrate(), 0);
  auto labOf = [&](int i) {
    const std::vector<float> lab = Colour("CIELab", i);
    return std::vector<double>{lab[0], lab[1], lab[2]};
  };
  ASSERT_EQ(sdk->ScanTableRow(70, 30, 70, 420), 0) << sdk->GetOption("LastError");
  ASSERT_EQ(sdk->SampleCount(), 40);
  for (int i : {0, 17, 39}) EXPECT_LT(DeltaE76(labOf(i).data(), fogra[120 + i].lab), 1.5) << i;
  float x = 0, y = 0;
  ASSERT_EQ(sdk->GetTablePosition(&x, &y), 0);
  EXPECT_EQ(x, 70);
  EXPECT_EQ(y, 420);
  ASSERT_EQ(sdk->ScanTableRow(70, 420, 70, 30), 0);
  ASSERT_EQ(sdk->SampleCount(), 40);
  for (int i : {0, 17, 39}) EXPECT_LT(DeltaE76(labOf(i).data(), fogra[120 + 39 - i].lab), 1.5) << i;
  ASSERT_EQ(sdk->ScanTableRow(72, 100, 72, 150), 0);  // part of a strip, slightly off its axis
  EXPECT_EQ(sdk->SampleCount(), 6);
  EXPECT_LT(DeltaE76(labOf(0).data(), fogra[127].lab), 1.5);

  EXPECT_EQ(sdk->ScanTableRow(5, 5, 5, 200), kSimScanFailed);  // beside the chart
  EXPECT_EQ(sdk->SampleCount(), 0);
  ASSERT_EQ(sdk->SetOption("VxTScanSpeed", "300"), 0);  // 10.4 mm of blur on 10 mm patches
  EXPECT_EQ(sdk->ScanTableRow(70, 30, 70, 420), kSimScanFailed);
  ASSERT_EQ(sdk->SetOption("VxTScanSpeed", "187"), 0);
  EXPECT_EQ(sdk->ScanTableRow(70, 30, 70, 420), 0);
  EXPECT_EQ(sdk->ScanTableRow(70, 30, 70, 9000), kSimBadArgument);

  ASSERT_EQ(sdk->SetOption("MeasurementMode", "SingleReflectance"), 0);
  ASSERT_EQ(sdk->MoveTable(51, 41), 0);  // strip 1, patch 1
  ASSERT_EQ(sdk->TriggerMeasurement(), 0);
  EXPECT_LT(DeltaE76(labOf(0).data(), fogra[41].lab), 1.5);
  ASSERT_EQ(sdk->MoveTable(600, 400), 0);  // the paper beside the chart
  ASSERT_EQ(sdk->TriggerMeasurement(), 0);
  EXPECT_LT(DeltaE76(labOf(0).data(), fogra[0].lab), 1.5);
  EXPECT_EQ(sdk->MoveTable(-1, 10), kSimBadArgument);
  ASSERT_EQ(sdk->ParkTable(), 0);
  ASSERT_EQ(sdk->GetTablePosition(&x, &y), 0);
  EXPECT_EQ(x + y, 0);

  Start("devices = handheld");
  EXPECT_NE(sdk->MoveTable(10, 10), 0);
  EXPECT_NE(sdk->ScanTableRow(70, 30, 70, 420), 0);
  EXPECT_NE(sdk->GetTablePosition(&x, &y), 0);
}

// Repeated readings of one patch scatter as the colorimeter states it:
// the standard one by 0.4 % in good light, its light variant by twice
// that; in the dark the floor dominates but a longer integration holds
// it down; the same seed repeats the readings, "off" makes them exact.
TEST_F(SdkTest, RepeatedDisplayReadingsScatterAsTheInstrumentStatesIt) {
  const int painted[4] = {0, 0, 800, 600};
  std::copy(painted, painted + 4, screen.painted);
  auto spread = [&](const char* settings, double grey, std::vector<double>* readings) {
    Start(settings);
    std::fill(screen.colour, screen.colour + 3, grey);
    double sum = 0, sum2 = 0;
    const int n = 400;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(sdk->TriggerMeasurement(), 0);
      const double y = Colour("CIEXYZ", 0)[1];
      if (readings) readings->push_back(y);
      sum += y;
      sum2 += y * y;
    }
    const double mean = sum / n;
    return std::sqrt(std::max(sum2 / n - mean * mean, 0.0)) / mean;
  };
  // LinearMonitor: 200 cd/m2 at white, 0.78 cd/m2 at grey 1.
  EXPECT_NEAR(0.004, spread("devices = display; repeatability = stated; seed = 1", 255, nullptr), 0.0008);
  EXPECT_NEAR(0.008, spread("devices = display_lt; repeatability = stated; seed = 1", 255, nullptr), 0.0016);
  const double dark = spread("devices = display; repeatability = stated; seed = 1", 1, nullptr);
  EXPECT_GT(dark, 0.0015);  // 0.004 cd/m2 over eight times the integration, on 0.78 cd/m2
  EXPECT_LT(dark, 0.0030);
  std::vector<double> first, again;
  spread("devices = display; repeatability = stated; seed = 8", 128, &first);
  spread("devices = display; repeatability = stated; seed = 8", 128, &again);
  EXPECT_EQ(first, again);
  EXPECT_EQ(0.0, spread("devices = display; repeatability = off", 255, nullptr));
}

// Full primaries peak in their own bands, so that a caller can tell them
// apart in the spectra; half drive follows the monitor's tone curve.
TEST_F(SdkTest, DisplaySpectraPeakInTheBandsOfThePrimaries) {
  sdk = std::make_unique<SimulatedSdk>(Settings("devices = display"), &screen, &OrvixIOSystemMonitor());
  const int painted[4] = {0, 0, 800, 600};
  std::copy(painted, painted + 4, screen.painted);
  struct Row {
    double rgb[3];
    int band;  // 450, 540, 610 nm
  } rows[] = {{{255, 0, 0}, 23}, {{0, 255, 0}, 16}, {{0, 0, 255}, 7}};
  for (const Row& r : rows) {
    std::copy(r.rgb, r.rgb + 3, screen.colour);
    ASSERT_EQ(sdk->TriggerMeasurement(), 0);
    float full[36], half[36];
    ASSERT_EQ(sdk->GetSpectrum(full, 0), 0);
    EXPECT_EQ(std::max_element(full, full + 36) - full, r.band);
    for (double& v : screen.colour) v = v > 0 ? 128 : 0;
    ASSERT_EQ(sdk->TriggerMeasurement(), 0);
    ASSERT_EQ(sdk->GetSpectrum(half, 0), 0);
    const double ratio = half[r.band] / full[r.band];
    EXPECT_GT(ratio, 0.15);  // the virtual panel's gamma 2.2 with its black
    EXPECT_LT(ratio, 0.30);
  }
}

// A chart turned on the table: the patches lie where the turned grid puts
// them, and a scan along a turned strip reads that strip.
TEST_F(SdkTest, ATurnedChartIsReadAlongItsTurnedStrips) {
  const std::vector<FograPatch> fogra = ReadFogra();
  ASSERT_EQ(fogra.size(), 1617u);
  Start("devices = table; strip = 20; table_origin = 100, 50; table_pitch = 10, 10; table_angle = 30");
  ASSERT_EQ(sdk->SetOption("MeasurementMode", "SingleReflectance"), 0);
  ASSERT_EQ(sdk->Calibrate(), 0);
  const double c = std::cos(3.14159265358979 / 6), n = std::sin(3.14159265358979 / 6);
  auto at = [&](int strip, int position, double* x, double* y) {
    *x = 100 + 10 * strip * c - 10 * position * n;
    *y = 50 + 10 * strip * n + 10 * position * c;
  };
  double x, y;
  at(2, 5, &x, &y);  // patch 45
  ASSERT_EQ(sdk->MoveTable(float(x), float(y)), 0);
  ASSERT_EQ(sdk->TriggerMeasurement(), 0);
  std::vector<float> lab = Colour("CIELab", 0);
  double measured[3] = {lab[0], lab[1], lab[2]};
  EXPECT_LT(DeltaE76(measured, fogra[45].lab), 1.5);
  double x2, y2;
  at(3, 0, &x, &y);
  at(3, 19, &x2, &y2);
  ASSERT_EQ(sdk->ScanTableRow(float(x2), float(y2), float(x), float(y)), 0);
  ASSERT_EQ(sdk->SampleCount(), 20);
  lab = Colour("CIELab", 0);
  const double last[3] = {lab[0], lab[1], lab[2]};
  EXPECT_LT(DeltaE76(last, fogra[79].lab), 1.5);
}

}  // namespace
