/*
 * Runs detection, calibration and measurement against a simulated SDK whose state is shared by the
 * whole process, so each test first attaches the devices it needs. The usual order is attach,
 * detect, calibrate, measure: calibration sets the single emission mode, without which a
 * measurement throws. Failures are compared by the exception's text, with "none" where nothing was
 * thrown.
 */
#include <gtest/gtest.h>

#include "outside/orvix/orvix_simulation.h"
#include "outside/virtualmonitor/virtual_clock.h"
#include "outside/virtualmonitor/virtual_monitor.h"
#include "validator/instrument.h"
#include "validator/tests/thrown_message.h"

namespace {

// Drops the reading, so that ThrownMessage gets a function without a result.
void Measure() { MeasureEmissionXYZ(); }

// The screen type lives in the SDK's options, so a detection that finds nothing clears it along
// with the serial number.
TEST(InstrumentTest, DetectionPrefersTheDisplayColorimeterAndResetsOnUnplug) {
  OrvixSimulationAttach(kOrvixAttachDisplay | kOrvixAttachReflective);
  EXPECT_EQ(DetectInstrument(), "OrvixDisplay");
  EXPECT_EQ(GetInstrumentSerialNumber(), "OrvixDisplay-0042");
  SetInstrumentScreenType("LCD");
  EXPECT_STREQ(OrvixGetOption("ScreenType"), "LCD");
  OrvixSimulationAttach(kOrvixAttachNone);
  EXPECT_EQ(DetectInstrument(), "");
  EXPECT_STREQ(OrvixGetOption("ScreenType"), "");  // the SDK was reset
  EXPECT_EQ(GetInstrumentSerialNumber(), "");
  OrvixSimulationAttach(kOrvixAttachEmissive);
  EXPECT_EQ(DetectInstrument(), "Orvix");
}

// The kind is asked for without a detection first; the ambient flag turns a display device's 3
// into 4.
TEST(InstrumentTest, KindFollowsTypeAndModes) {
  const struct {
    int mask, kind;
  } cases[] = {{kOrvixAttachNone, 0},
               {kOrvixAttachReflective, 1},
               {kOrvixAttachEmissive, 2},
               {kOrvixAttachDisplay, 3},
               {kOrvixAttachDisplay | kOrvixDisplayAmbient, 4}};
  for (const auto& c : cases) {
    OrvixSimulationAttach(c.mask);
    EXPECT_EQ(GetInstrumentKind(), c.kind) << c.mask;
  }
}

// Both bounds are inclusive: 89.9 fails the lower one, 10.1 the upper, and 90.0 with 10.0 passes.
// The passing row stays last because the mode checked after the loop is the one a successful
// calibration sets.
TEST(InstrumentTest, WhiteTileBoundsDecideTheCalibration) {
  OrvixSimulationAttach(kOrvixAttachReflective);
  DetectInstrument();
  const struct {
    double l, c;
    bool passes;
  } cases[] = {{89.9, 0.0, false}, {90.0, 10.1, false}, {90.0, 10.0, true}};
  for (const auto& c : cases) {
    OrvixSimulationSetTile(c.l, c.c, 0.0);
    EXPECT_EQ(ThrownMessage(CalibrateInstrument), c.passes ? "none" : "Instrument not on white tile") << c.l << " " << c.c;
  }
  EXPECT_STREQ(OrvixGetOption("MeasurementMode"), "SingleEmission");
}

TEST(InstrumentTest, DisplayColorimeterCalibratesWithoutTile) {
  OrvixSimulationAttach(kOrvixAttachDisplay);
  DetectInstrument();
  // Clears the mode, so that the measurement below can succeed only if the calibration sets it
  // again.
  OrvixSetOption("MeasurementMode", "");
  EXPECT_EQ(ThrownMessage(Measure), "Instrument is not in single emission mode");
  // These values would fail both tile bounds of the reflective device.
  OrvixSimulationSetTile(10.0, 50.0, 0.0);
  EXPECT_EQ(ThrownMessage(CalibrateInstrument), "none");
  ManualClock clock;
  const VirtualMonitor screen(&clock);
  const VirtualYxy expected = screen.Measure(1.0, 1.0, 1.0);
  OrvixSimulationShowColor(255, 255, 255);
  const auto white = MeasureEmissionXYZ();
  // The monitor gives chromaticity and luminance, so X is computed as x / y * Y.
  EXPECT_NEAR(white[0], expected.x / expected.y * expected.Y, 1e-3);
  EXPECT_NEAR(white[1], expected.Y, 1e-3);
  EXPECT_EQ(white.GetMeasureConditions().GetMeasureCondition("ColorSpaceDescription.Type"), "CIEXYZ");
  EXPECT_EQ(white.GetMeasureConditions().GetMeasureCondition("Colorimetric.Illumination"), "Emission");
  OrvixSimulationShowColor(0, 0, 0);
  EXPECT_NEAR(MeasureEmissionXYZ()[1], screen.Measure(0, 0, 0).Y, 1e-5);
}

TEST(InstrumentTest, SdkFailuresBecomeExceptions) {
  OrvixSimulationAttach(kOrvixAttachDisplay);
  OrvixSimulationShowColor(128, 128, 128);  // the sensor rests on a grey patch
  DetectInstrument();
  CalibrateInstrument();
  OrvixSimulationSetSampleCount(2);
  EXPECT_EQ(ThrownMessage(Measure), "Wrong number of samples available");
  // Lifts the forced count of 2, which would otherwise hide the failures that follow.
  OrvixSimulationSetSampleCount(-1);
  OrvixSimulationFailNext(5, "lamp off");
  EXPECT_EQ(ThrownMessage(Measure), "Error while communicating with instrument: lamp off");
  OrvixSimulationFailNext(4, "cover closed");
  EXPECT_EQ(ThrownMessage(CalibrateInstrument), "Error while communicating with instrument: cover closed");
  // An injected failure is used up by one call, and the failed calibration leaves the instrument
  // able to measure.
  EXPECT_EQ(ThrownMessage(Measure), "none");
}

}  // namespace
