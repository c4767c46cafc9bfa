// The search for the instrument on the colour field, over a simulated
// sensor that averages what is painted under it: white reads L* 100, the
// grey L* 100 - contrast, a mixture in proportion to the lit area.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "wizard/core/vx_clock.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"
#include "wizard/monitor/vx_patch_locator.h"

namespace {

struct Patch {
  QsaRGB colour;
  QsaRect rect;
};

class SensorScreen : public TVxPatchScreen {
 public:
  SensorScreen(QsaRect sensor, double contrast) : sensor_(sensor), contrast_(contrast) {}

  QsaRect FieldRect() const override { return field_; }
  QsaRGB ShownColour() const override { return shown_; }
  void SetFieldBackground(QsaRGB colour) override { background_ = colour; }
  void ShowPatch(QsaRGB colour, int32_t, const QsaRect& rect) override {
    shown_ = colour;
    lit_ = rect;
    patches.push_back(Patch{colour, rect});
  }
  QsaStatus MeasureLab(double lab[3]) override {
    ++readings;
    if (failAt && readings == failAt) return failure;
    const double part = blindFrom && readings > blindFrom ? 0.0 : LitFraction();
    const double L = [&](QsaRGB c) { return c.red == 255 ? 100.0 : c.red == 128 ? 100.0 - contrast_ : 0.0; }(shown_);
    const double back = background_.red == 128 ? 100.0 - contrast_ : background_.red == 255 ? 100.0 : 0.0;
    lab[0] = part * L + (1 - part) * back;
    lab[1] = lab[2] = 0.0;
    return kQsaOk;
  }
  void HidePointer() override { --cursor; }
  void ShowPointer() override { ++cursor; }
  void PrepareInstrument() override {}
  bool ContinueAfterSlowReading() override {
    ++questions;
    return goOn;
  }
  QsaPoint ClientToScreen(QsaPoint p) const override { return QsaPoint{int16_t(p.v + 100), int16_t(p.h + 2000)}; }
  QsaPoint ScreenToClient(QsaPoint p) const override { return QsaPoint{int16_t(p.v - 100), int16_t(p.h - 2000)}; }
  bool StopAsked() override { return stopAfter >= 0 && readings >= stopAfter; }

  std::vector<Patch> patches;
  int readings = 0, failAt = 0, cursor = 0, questions = 0;
  QsaStatus failure = 20304;  // what the failing reading reports
  int blindFrom = 0;  // readings after this one see only the background
  bool goOn = true;
  int stopAfter = -1;  // the user's stop comes once this many readings were taken

 private:
  double LitFraction() const {
    const int w = std::min(sensor_.right, lit_.right) - std::max(sensor_.left, lit_.left);
    const int h = std::min(sensor_.bottom, lit_.bottom) - std::max(sensor_.top, lit_.top);
    if (w <= 0 || h <= 0) return 0.0;
    return double(w) * h / ((sensor_.right - sensor_.left) * (sensor_.bottom - sensor_.top));
  }

  QsaRect field_{0, 0, 768, 1024};
  QsaRect sensor_;
  double contrast_;
  QsaRGB shown_{128, 128, 128}, background_{0, 0, 0};
  QsaRect lit_{};
};

const QsaRect kCentred{368, 496, 400, 528};

TEST(PatchLocator, HalvingRangesAndTheFoundArea) {
  struct Case { bool a, b; int32_t s, e; QsaStatus status; int32_t ns, ne; } cases[] = {
      {true, false, 0, 768, kQsaOk, 0, 384},    {true, true, 0, 768, kQsaOk, 192, 576},
      {false, true, 0, 768, kQsaOk, 384, 768},  {false, false, 0, 768, kVxSensorNotFound, 0, 768},
      {true, true, 10, 17, kQsaOk, 11, 16},     {false, true, 10, 17, kQsaOk, 14, 17},
  };
  for (const Case& c : cases) {
    int32_t s = c.s, e = c.e;
    EXPECT_EQ(VxHalveRange(c.a, c.b, &s, &e), c.status);
    EXPECT_EQ(s, c.ns);
    EXPECT_EQ(e, c.ne);
  }
  const QsaRect found = VxEnlargeLocatedArea(QsaRect{300, 300, 330, 390});
  EXPECT_EQ(found.top, 280);
  EXPECT_EQ(found.bottom, 350);
  EXPECT_EQ(found.left, 240);
  EXPECT_EQ(found.right, 450);  // 7/3 of the final rectangle each way
  const QsaRect inner = VxQuickCheckArea(QsaRect{0, 0, 60, 120});
  EXPECT_EQ(inner.top, 10);
  EXPECT_EQ(inner.bottom, 50);
  EXPECT_EQ(inner.left, 20);
  EXPECT_EQ(inner.right, 100);
}

TEST(PatchLocator, ACentredSensorKeepsTheMiddleHalfAndIsFound) {
  TVxMonitorWizardData data;
  SensorScreen screen(kCentred, 50.0);
  EXPECT_EQ(TVxPatchLocator(&data, &screen).LocateInstrument(), 1);
  ASSERT_EQ(screen.readings, 14);  // white, grey, two per halving step
  // The first horizontal step lights the middle half of the height.
  EXPECT_EQ(screen.patches[4].rect.top, 192);
  EXPECT_EQ(screen.patches[4].rect.bottom, 576);
  ASSERT_EQ(data.patchAreaKnown, 1);
  const QsaPoint a = screen.ScreenToClient(data.patchCorner1), b = screen.ScreenToClient(data.patchCorner2);
  EXPECT_LE(a.h, kCentred.left);
  EXPECT_LE(a.v, kCentred.top);
  EXPECT_GE(b.h, kCentred.right);
  EXPECT_GE(b.v, kCentred.bottom);
  EXPECT_EQ(b.h - a.h, 128 + 2 * (128 * 2 / 3));  // an eighth of the width, enlarged
  EXPECT_EQ(screen.cursor, 0);
}

TEST(PatchLocator, TooDimOrNoSensorLeavesNoArea) {
  // The last case: the sensor sees the lit screen but neither half of it.
  struct Case { double contrast; int blindFrom, readings; } cases[] = {{7.9, 0, 2}, {8.0, 0, 14}, {50.0, 2, 4}};
  for (const Case& c : cases) {
    TVxMonitorWizardData data;
    SensorScreen screen(kCentred, c.contrast);
    screen.blindFrom = c.blindFrom;
    EXPECT_EQ(TVxPatchLocator(&data, &screen).LocateInstrument(), 1);
    EXPECT_EQ(screen.readings, c.readings) << c.contrast;
    EXPECT_EQ(data.patchAreaKnown, c.readings == 14 ? 1 : 0) << c.contrast;
    EXPECT_EQ(screen.cursor, 0);
    EXPECT_EQ(screen.patches.back().colour.red, 128);  // the colour shown before comes back
  }
}

TEST(PatchLocator, AKnownAreaIsReusedWhileTheQuickCheckSeesTheInstrument) {
  for (double contrast : {10.5, 10.0}) {
    TVxMonitorWizardData data;
    SensorScreen screen(kCentred, contrast);
    data.patchAreaKnown = 1;
    data.patchCorner1 = screen.ClientToScreen(QsaPoint{300, 400});
    data.patchCorner2 = screen.ClientToScreen(QsaPoint{480, 640});
    EXPECT_EQ(TVxPatchLocator(&data, &screen).LocateInstrument(), 1);
    // The quick check lights the area shrunk by a sixth each side.
    EXPECT_EQ(screen.patches[0].rect.top, 330);
    EXPECT_EQ(screen.patches[0].rect.left, 440);
    EXPECT_EQ(screen.readings, contrast > 10.0 ? 2 : 2 + 14) << contrast;
    EXPECT_EQ(data.patchAreaKnown, 1);
    EXPECT_EQ(screen.cursor, 0);
  }
}

// The user's stop, whichever reading it follows, ends the locating there:
// no patch but the colour shown before, no further reading, and a search
// keeps no area (a known one stays known: the quick check did not refute it).
TEST(PatchLocator, AStopEndsTheLocatingAfterAnyReading) {
  for (bool known : {false, true}) {
    for (int stopAfter = 0; stopAfter < (known ? 2 : 14); ++stopAfter) {
      SCOPED_TRACE(std::string(known ? "quick check" : "search") + ", stopped after " + std::to_string(stopAfter));
      TVxMonitorWizardData data;
      SensorScreen screen(kCentred, 50.0);
      data.patchAreaKnown = known ? 1 : 0;
      data.patchCorner1 = screen.ClientToScreen(QsaPoint{300, 400});
      data.patchCorner2 = screen.ClientToScreen(QsaPoint{480, 640});
      screen.stopAfter = stopAfter;
      EXPECT_EQ(TVxPatchLocator(&data, &screen).LocateInstrument(), kVxLocateStopped);
      EXPECT_EQ(screen.readings, stopAfter);
      EXPECT_EQ(data.patchAreaKnown, known ? 1 : 0);
      EXPECT_EQ(screen.cursor, 0);
      const size_t shown = screen.patches.size();
      EXPECT_EQ(shown, size_t(stopAfter) + (!known && stopAfter == 0 ? 0 : 1)) << "a patch shown after the stop";
      if (shown) EXPECT_EQ(screen.patches.back().colour.red, 128);  // the colour shown before comes back
    }
  }
}

uint32_t g_ticks = 0;
uint32_t SlowTicks() { return g_ticks += 9000; }

TEST(PatchLocator, FailuresAndTheSlowReadingQuestion) {
  for (bool goOn : {false, true}) {
    TVxMonitorWizardData data;
    SensorScreen screen(kCentred, 50.0);
    screen.goOn = goOn;
    VxSetTickSource(SlowTicks);
    EXPECT_EQ(TVxPatchLocator(&data, &screen).LocateInstrument(), goOn ? 1 : 0);
    VxSetTickSource(nullptr);
    EXPECT_EQ(screen.questions, 1);
    EXPECT_EQ(data.patchAreaKnown, goOn ? 1 : 0);
    EXPECT_EQ(screen.cursor, 0);
  }
  // A failing reading is not reported: no area, and the work goes on.  A
  // saturated one ends the search at once and says so: the light is too
  // bright to measure anything, wherever the instrument hangs.
  struct Failure { int failAt; QsaStatus status; int32_t result; } failures[] = {
      {1, 20304, kVxLocateGoOn}, {5, 20304, kVxLocateGoOn},
      {1, kQsaSensorSaturated, kVxLocateSaturated}, {5, kQsaSensorSaturated, kVxLocateSaturated}};
  for (const Failure& f : failures) {
    TVxMonitorWizardData data;
    SensorScreen screen(kCentred, 50.0);
    screen.failAt = f.failAt;
    screen.failure = f.status;
    EXPECT_EQ(TVxPatchLocator(&data, &screen).LocateInstrument(), f.result) << f.failAt << " " << f.status;
    EXPECT_EQ(screen.readings, f.failAt) << "no reading after the failing one";
    EXPECT_EQ(data.patchAreaKnown, 0);
    EXPECT_EQ(screen.cursor, 0);
  }
  TVxMonitorWizardData projector;
  projector.kind = kVxProjectorKind;
  SensorScreen screen(kCentred, 50.0);
  EXPECT_EQ(TVxPatchLocator(&projector, &screen).LocateInstrument(), 1);
  EXPECT_EQ(screen.readings, 0);
}

}  // namespace
