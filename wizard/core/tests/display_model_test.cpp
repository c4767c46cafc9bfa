// The display model of the monitor calibration and the one-pass ramp.
#include "wizard/core/vx_display_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "colorlib/spaces/tristimulus.h"
#include "outside/virtualmonitor/virtual_monitor.h"
#include "wizard/core/tests/virtual_monitor_calibration.h"
#include "wizard/core/vx_calibrator.h"

namespace {

// sRGB-like primaries with a D65 white, Y of the white 100.
constexpr double kRed[3] = {41.24, 21.26, 1.93};
constexpr double kGreen[3] = {35.76, 71.52, 11.92};
constexpr double kBlue[3] = {18.05, 7.22, 95.05};

DisplayModel PowerModel(double gamma) {
  DisplayModel model{};
  BuildToneCurves(&model, gamma, gamma, gamma);
  EXPECT_EQ(SetPrimaries(&model, kRed, kGreen, kBlue), kQsaOk);
  return model;
}

// The colour of a display with these primaries, a power-law response per
// channel and a black offset (XYZ), driven by device values 0..255.
void DisplayColor(const double gamma[3], const double black[3], const double device[3], double xyz[3]) {
  const double* primaries[3] = {kRed, kGreen, kBlue};
  for (int k = 0; k < 3; ++k) xyz[k] = black[k];
  for (int c = 0; c < 3; ++c) {
    const double light = std::pow(device[c] / 255.0, gamma[c]);
    for (int k = 0; k < 3; ++k) xyz[k] += light * primaries[c][k];
  }
}

TEST(QsaLookupToneCurve, CoversBelowInsideAndAboveTheTable) {
  const double xs[4] = {0.1, 0.2, 0.4, 0.8};
  const double ys[4] = {0.05, 0.1, 0.3, 0.6};
  const struct {
    double v, expected;
  } cases[] = {
      {-0.5, 0.0},                        // negative: nothing
      {0.05, 0.05 * 0.05 / 0.1},          // the line through the origin
      {0.3, 0.2},                         // inside the bracketing interval
      {0.4, 0.3},                         // on a point
      {0.8, 0.6},                         // the last point
      {0.9, std::pow(0.9, 2.0) * 0.8},    // the power above
  };
  for (const auto& c : cases) EXPECT_NEAR(QsaLookupToneCurve(4, xs, ys, 2.0, c.v), c.expected, 1e-12) << c.v;
}

TEST(DisplayModel, PowerCurvesGiveTheirGammasAndInvertThemselves) {
  DisplayModel model{};
  BuildToneCurves(&model, 1.8, 2.2, 2.6);
  double red, green, blue;
  GetGammas(model, &red, &green, &blue);
  EXPECT_NEAR(red, 1.8, 1e-12);
  EXPECT_NEAR(green, 2.2, 1e-12);
  EXPECT_NEAR(blue, 2.6, 1e-12);
  GetGammas(model, nullptr, nullptr, nullptr);  // every output is optional
  for (double v : {0.0, 3.0, 64.0, 128.0, 200.5, 255.0}) {
    const double device[3] = {v, v, v};
    double linear[3], back[3];
    LinearFromDevice(model, device, linear);
    EXPECT_NEAR(linear[1], std::pow(v / 255.0, 2.2), 2e-3) << v;
    DeviceFromLinear(model, linear, back);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(back[c], v, 0.5) << v << " channel " << c;
  }
}

TEST(DisplayModel, PrimariesMapDeviceValuesToXYZAndBack) {
  const DisplayModel model = PowerModel(2.2);
  const double white[3] = {255, 255, 255};
  double xyz[3];
  XYZFromDevice(model, white, xyz);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(xyz[k], kRed[k] + kGreen[k] + kBlue[k], 1e-9);
  XYZFromDevice(model, white, nullptr);
  const double colour[3] = {200, 90, 30};
  const double flat[3] = {0, 0, 0};
  const double gammas[3] = {2.2, 2.2, 2.2};
  DisplayColor(gammas, flat, colour, xyz);
  double device[3];
  DeviceFromXYZ(model, xyz, device);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(device[c], colour[c], 0.6) << c;
  // Scaled to a fraction: the largest channel reaches it.
  DeviceFromXYZScaled(model, xyz, 0.5, device);
  EXPECT_NEAR(device[0], 255 * std::pow(0.5, 1 / 2.2), 0.6);
}

TEST(DisplayModel, SingularPrimariesAreRefused) {
  DisplayModel model{};
  EXPECT_EQ(SetPrimaries(&model, kRed, kRed, kBlue), kQsaSingularMatrix);
}

TEST(DisplayModel, FittedCurvesFollowTheMeasuredGreysAndSkipCrushedSteps) {
  const double gammas[3] = {2.0, 2.2, 2.5};
  const double black[3] = {0, 0, 0};
  double greys[11][3];
  for (int i = 0; i < 11; ++i) {
    const double v = i * 25.5;
    const double device[3] = {v, v, v};
    DisplayColor(gammas, black, device, greys[i]);
  }
  // The first step crushed to black: it gives no exponent of its own.
  for (double& value : greys[1]) value = 0.0;
  DisplayModel model = PowerModel(1.0);
  FitToneCurves(&model, 11, greys);
  const double* curves[3] = {model.red, model.green, model.blue};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i <= 100; ++i) {
      ASSERT_TRUE(std::isfinite(curves[c][i])) << c << " " << i;
      if (i >= 20) {
        EXPECT_NEAR(curves[c][i], std::pow(i / 100.0, gammas[c]), 2e-3) << c << " " << i;
      }
    }
  EXPECT_NEAR(model.green[10], 0.0, 1e-9);  // the crushed step is kept
  double red, green, blue;
  GetGammas(model, &red, &green, &blue);
  EXPECT_NEAR(green, 2.2, 1e-3);
}

TEST(MonitorPrimaries, EqualPrimariesGiveMinusOneEverywhere) {
  MonitorPrimaries primaries{};
  primaries.SetPrimary(0, kRed);
  primaries.SetPrimary(1, kRed);
  primaries.SetPrimary(2, kBlue);
  double rgb[3];
  primaries.LinearRGBFromXYZ(kGreen, rgb);
  for (double v : rgb) EXPECT_EQ(v, -1.0);
  primaries.SetPrimary(1, kGreen);
  primaries.LinearRGBFromXYZ(kGreen, rgb);
  EXPECT_NEAR(rgb[0], 0.0, 1e-9);
  EXPECT_NEAR(rgb[1], 1.0, 1e-9);
  EXPECT_NEAR(rgb[2], 0.0, 1e-9);
}

// The 14 colours of a display: primaries, then 11 greys.
void MeasureDisplay(const double gammas[3], const double black[3], double scale, CalibrationColor out[14]) {
  const double drives[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int r = 0; r < 14; ++r) {
    out[r] = CalibrationColor{};
    double device[3];
    for (int c = 0; c < 3; ++c) device[c] = r < 3 ? drives[r][c] : (r - 3) * 25.5;
    DisplayColor(gammas, black, device, out[r].value);
    for (int k = 0; k < 3; ++k) out[r].value[k] *= scale;
  }
}

TEST(QsaComputeCalibrationLut, RefusesMissingMeasurementsAndADarkWhite) {
  QsaVideoLut lut{};
  lut.count = kQsaVideoLutEntries;
  const double gammas[3] = {2.2, 2.2, 2.2}, black[3] = {0, 0, 0};
  CalibrationColor m[14];
  MeasureDisplay(gammas, black, 0.0099, m);  // white Y 0.99
  EXPECT_EQ(QsaComputeCalibrationLut(&lut, nullptr, QsaD50White, 2.2, 1, nullptr, nullptr, 0), kQsaBadArgument);
  EXPECT_EQ(QsaComputeCalibrationLut(&lut, m, QsaD50White, 2.2, 1, nullptr, nullptr, 0), kQsaMissingData);
  // A black as bright as the white leaves nothing once it is taken off.
  MeasureDisplay(gammas, black, 1.0, m);
  for (int k = 0; k < 3; ++k) m[3].value[k] = m[13].value[k];
  EXPECT_EQ(QsaComputeCalibrationLut(&lut, m, QsaD50White, 2.2, 1, nullptr, nullptr, 1), kQsaMissingData);
}

// Shown through the ramp, the display's greys take the target white's
// chromaticity and the target gamma; the white it reports is the one it shows.
TEST(QsaComputeCalibrationLut, BringsTheDisplayToTheTargetWhiteAndGamma) {
  const double gammas[3] = {2.0, 2.4, 2.6}, black[3] = {0.1, 0.1, 0.12};
  CalibrationColor m[14];
  MeasureDisplay(gammas, black, 2.5, m);  // white about 250 cd/m2
  const double target[3] = {95.04, 100.0, 108.88};  // D65, lower than the display can reach in blue
  QsaVideoLut lut{};
  lut.count = kQsaVideoLutEntries;
  double shownWhite[3], meanGamma = 0;
  ASSERT_EQ(QsaComputeCalibrationLut(&lut, m, target, 2.2, 0.9, shownWhite, &meanGamma, 1), kQsaOk);
  EXPECT_NEAR(meanGamma, (2.0 + 2.4 + 2.6) / 3, 0.02);

  auto shown = [&](int entry, double xyz[3]) {
    double device[3];
    for (int c = 0; c < 3; ++c) device[c] = QsaGetVideoLutEntry(&lut, c, entry) * 255.0 / 65535.0;
    DisplayColor(gammas, black, device, xyz);
    for (int k = 0; k < 3; ++k) xyz[k] *= 2.5;
  };
  double white[3], blackShown[3], yxy[3];
  shown(255, white);
  shown(0, blackShown);
  QsaXYZToYxy(white, yxy);
  EXPECT_NEAR(yxy[1], 0.3127, 0.002);
  EXPECT_NEAR(yxy[2], 0.3290, 0.002);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(shownWhite[k], white[k], 0.01 * white[k]) << k;
  for (int entry : {64, 128, 192}) {
    double grey[3];
    shown(entry, grey);
    const double relative = (grey[1] - blackShown[1]) / (white[1] - blackShown[1]);
    EXPECT_NEAR(std::log(relative) / std::log(entry / 255.0), 2.2, 0.03) << entry;
  }
}

// The uneven steps of one channel of the ramp, as "entry: step after the
// one before": past the toe, where a gamma's steps change fast by nature, a
// step more than 1.5 times the one before it or less than two thirds of
// it, beyond a quarter of an 8-bit level of rounding; in the top tenth of
// the ramp, where the white is set, more than 1.25 times or less than 0.8
// times, beyond a sixteenth of a level.
std::vector<std::string> UnevenSteps(const uint16_t* entries) {
  std::vector<std::string> uneven;
  std::vector<double> steps;
  for (int i = 1; i < kQsaVideoLutEntries; ++i) steps.push_back(double(entries[i]) - entries[i - 1]);
  for (size_t i = 8; i < steps.size(); ++i) {
    const bool top = i + 1 > 230;
    const double before = steps[i - 1], ratio = top ? 1.25 : 1.5, slack = top ? 16 : 64;
    if (steps[i] > before * ratio + slack || steps[i] < before / ratio - slack)
      uneven.push_back(std::to_string(i + 1) + ": " + std::to_string(int(steps[i])) + " after " +
                       std::to_string(int(before)));
  }
  return uneven;
}

// The chromaticity u', v' of a grey (0..255 in every channel) as the
// monitor shows it through the loaded ramp.
std::array<double, 2> ShownUv(const VirtualColorimeterUI& ui, double grey) {
  const double device[3] = {grey, grey, grey};
  double xyz[3];
  ui.Measure(device, xyz);
  const double d = xyz[0] + 15 * xyz[1] + 3 * xyz[2];
  return {4 * xyz[0] / d, 9 * xyz[1] / d};
}

double UvDistance(const std::array<double, 2>& a, const std::array<double, 2>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// How far the white lies from the greys below it (u'v'): from their mean
// over 128 .. 250 and from the grey 250 next to it.
struct WhiteAgainstGreys {
  double mean, top;
};

WhiteAgainstGreys WhiteFromGreys(const VirtualColorimeterUI& ui) {
  std::array<double, 2> mean = {0, 0};
  int n = 0;
  for (int grey = 128; grey <= 250; grey += 2, ++n)
    for (int k = 0; k < 2; ++k) mean[size_t(k)] += ShownUv(ui, grey)[size_t(k)];
  for (double& v : mean) v /= n;
  const std::array<double, 2> white = ShownUv(ui, 255);
  return {UvDistance(white, mean), UvDistance(white, ShownUv(ui, 250))};
}

// The optimiser's target white: the display's white as the calibration
// patches read it (kMeasured, as the wizard gave it for its native white),
// the display's own left to the optimiser (kOwn), or D65.
enum class Target { kMeasured, kOwn, kD65 };

// Runs the optimiser over the computed ramp loaded in the monitor's card;
// the ramp it leaves loaded in lut.
void Optimise(VirtualMonitor* monitor, VirtualColorimeterUI* ui, const CalibrationColor* m, const double target[3],
              Target kind, QsaVideoLut* lut, const std::string& label) {
  VirtualMonitorRamps ramps(monitor);
  ASSERT_EQ(ramps.Write(0, lut->red), kQsaOk);
  CalibrationOptimizer* optimizer = CreateCalibrationOptimizer();
  ASSERT_NE(optimizer, nullptr);
  optimizer->SetTargets(kind == Target::kOwn ? nullptr : target, 2.2);
  CalibrationColor measurements[kCalibrationRecords];
  std::copy(m, m + kCalibrationRecords, measurements);
  optimizer->SetMeasurementData(measurements);
  optimizer->SetUserInterface(ui);
  optimizer->SetOption(0);
  const QsaStatus status = optimizer->Run();
  optimizer->Release();
  ASSERT_EQ(status, kQsaOk) << label;
  ASSERT_EQ(ramps.Read(0, lut->red), kQsaOk);
}

// The optimiser's greys: their light above the black is the gamma's share
// of the white's; its white has the colour of the greys below it and of
// the target when one was given, or stays the display's own (own: its
// white through the card's identity ramp).
void ExpectOptimisedGreysAndWhite(const VirtualColorimeterUI& ui, Target kind, const std::array<double, 2>& own,
                                  const std::string& label) {
  double black[3], white[3];
  const double zero[3] = {0, 0, 0}, full[3] = {255, 255, 255};
  ui.Measure(zero, black);
  ui.Measure(full, white);
  for (double grey : {25.0, 50.0, 125.0}) {
    double shown[3];
    const double device[3] = {grey, grey, grey};
    ui.Measure(device, shown);
    EXPECT_NEAR((shown[1] - black[1]) / (white[1] - black[1]) / std::pow(grey / 255, 2.2), 1.0, 0.05)
        << label << ": grey " << grey;
  }
  // A white set by one reading of a colorimeter that scatters as stated
  // lies about 0.001 from where it was aimed (rms), 0.002 and more now and
  // then; read four times, half that.
  const WhiteAgainstGreys apart = WhiteFromGreys(ui);
  EXPECT_LE(apart.mean, 0.002) << label << ": the white's colour is not the greys'";
  EXPECT_LE(apart.top, 0.0012) << label << ": the white's colour is not the grey's next to it";
  const std::array<double, 2> shown = ShownUv(ui, 255);
  if (kind == Target::kD65) {
    EXPECT_LE(UvDistance(shown, {0.1978, 0.4683}), 0.003) << label << ": the white is not the target's";
  }
  // A clipping panel shows the same white from where it clips up.
  if (kind == Target::kOwn) {
    EXPECT_LE(UvDistance(shown, own), 0.0002) << label << ": the display's own white is not kept";
  }
}

// The virtual monitor's panels at their own settings and with the contrast
// raised until the panel clips its top levels: the ramp for the display's
// own white rises in even steps in every channel up to the white, and
// shows the display's full white.  A clipping
// panel's white is where it clips: its full light, reached at the level
// where clipping starts rather than past it.  The panels as a
// pre-calibration leaves them (backlight full, contrast lowered to reach
// the luminance asked for, so the black weighs more; or, without a
// luminance asked for, at the panel's own contrast) go on through the
// calibration optimiser: its ramp rises evenly too, its top included, and
// its greys lie on the gamma above the black with the white's colour.
// Where the colorimeter scatters its readings as the roads' does, each of
// a few runs (seeds) must hold.
TEST(QsaComputeCalibrationLut, RampsRiseEvenlyUpToTheWhiteTheyChoose) {
  const struct {
    const char* panel;
    // Brightness, contrast (50 is the panel's own response; 100 drives it
    // 1.5 times, clipping above 2/3) and the gains, or 0 to keep them.
    int controls[5];
    double clipAt;  // the level where a channel starts to clip (1: none)
    bool optimised = false;  // the optimiser's ramp after the computed one
    Target target = Target::kMeasured;
    int seeds = 0;  // runs with a colorimeter that scatters (0: one exact)
  } cases[] = {{"office", {40}, 1},
               {"wide", {40}, 1},
               {"projector", {40}, 1},
               // The contrast and gains a pre-calibration that kept its
               // starting maximum left.
               {"office", {40, 100, 255, 253, 250}, 2 / 3.0},
               {"wide", {40, 100}, 2 / 3.0},
               {"wide", {40, 70}, 1 / 1.2},
               {"projector", {40, 100}, 2 / 3.0},
               // Where the monitor road's pre-calibration to 120 cd/m2 left them.
               {"office", {100, 22, 248, 235, 255}, 1, true},
               {"wide", {100, 22, 248, 235, 255}, 1, true},
               // Where a pre-calibration to D65 without a luminance left
               // them, read by a colorimeter that scatters as stated:
               // calibrated to D65, and in easy mode (the display's own
               // white); a clipping monitor (contrast 100) in easy mode.
               {"office", {100, 50, 255, 252, 239}, 1, true, Target::kD65, 6},
               {"wide", {100, 50, 255, 251, 224}, 1, true, Target::kOwn, 6},
               {"office", {0, 100}, 2 / 3.0, true, Target::kOwn, 6}};
  const int codes[5] = {0x10, 0x12, 0x16, 0x18, 0x1A};
  const double d65[3] = {95.04, 100.0, 108.88};
  for (const auto& c : cases)
    for (int seed = c.seeds ? 1 : 0; seed <= c.seeds; ++seed) {
      const char* targets[] = {"", ", own white", ", D65"};
      const std::string label = std::string(c.panel) + " at contrast " +
                                std::to_string(c.controls[1] ? c.controls[1] : 50) + (c.optimised ? ", optimised" : "") +
                                targets[int(c.target)] + (seed ? ", seed " + std::to_string(seed) : "");
      ManualClock clock;
      VirtualPanel panel;
      ASSERT_TRUE(VirtualPanelOfKind(c.panel, &panel));
      VirtualMonitor monitor(&clock, panel);
      for (int k = 0; k < 5; ++k)
        if (c.controls[k]) monitor.SetVcp(codes[k], c.controls[k]);
      clock.Advance(3600000);  // settled and warm
      VirtualColorimeterUI ui(&monitor);
      const std::array<double, 2> own = ShownUv(ui, 255);
      if (seed) ui.ScatterAsStated(uint32_t(seed));
      CalibrationColor m[kCalibrationRecords];
      MeasureCalibrationColors(ui, m);
      const double* fullWhite = m[kCalibrationWhiteRecord].value;
      const double* target = c.target == Target::kD65 ? d65 : fullWhite;
      QsaVideoLut lut{};
      lut.count = kQsaVideoLutEntries;
      ASSERT_EQ(QsaComputeCalibrationLut(&lut, m, target, 2.2, 1.0, nullptr, nullptr, 1), kQsaOk) << label;
      if (c.optimised) {
        Optimise(&monitor, &ui, m, target, c.target, &lut, label);
        monitor.SetCardRamp(lut.red, lut.green, lut.blue);
        ExpectOptimisedGreysAndWhite(ui, c.target, own, label);
      }

      const uint16_t* channels[3] = {lut.red, lut.green, lut.blue};
      for (int ch = 0; ch < 3; ++ch) {
        const std::vector<std::string> uneven = UnevenSteps(channels[ch]);
        EXPECT_TRUE(uneven.empty()) << label << ", channel " << ch << ": " << uneven.front() << " (of "
                                    << uneven.size() << "); top " << channels[ch][253] << " " << channels[ch][254]
                                    << " " << channels[ch][255];
      }
      const double top = std::max({lut.red[255], lut.green[255], lut.blue[255]}) / 65535.0;
      EXPECT_LE(top, c.clipAt + 0.02) << label << ": the ramp drives past where the panel clips";
      EXPECT_GE(top, c.clipAt - 0.03) << label << ": the ramp stops short of the white";
      if (c.target == Target::kD65) continue;  // its white is the target's, judged above
      monitor.SetCardRamp(lut.red, lut.green, lut.blue);
      double shown[3];
      const double device[3] = {255, 255, 255};
      ui.Measure(device, shown);
      // The clip level comes from the greys 0.1 apart: within 2 % of the white.
      EXPECT_NEAR(shown[1], fullWhite[1], 0.02 * fullWhite[1]) << label << ": the white is the display's own";
    }
}

}  // namespace
