/*
 * Corrects a screen's ramp in a closed loop: it shows a grey, measures it, and shifts the ramp by
 * the error that the display model predicts in device values. Run saves the ramp it finds, sets up
 * the model, then settles the white and works through the greys from dark to light. Corrections
 * are kept per channel as offsets from that saved ramp at fixed levels, and each ramp sent to the
 * screen is rebuilt from the two. The user interface, the measurements, the targets and the screen
 * index must be set before Run. A failing status from a measurement or a progress report ends the
 * run.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "colorlib/numeric/interpolator.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_difference.h"
#include "colorlib/spaces/tristimulus.h"
#include "framework/core/log_channels.h"
#include "framework/core/memory.h"
#include "wizard/core/vx_calibrator.h"
#include "wizard/core/vx_display_model.h"

namespace {

constexpr int32_t kLogChannel = 2;
// Corrections 25 levels apart, and the white.  A correction just below the
// white would bend the ramp's top: what the two measured apart there is
// mostly the instrument's scatter, given five entries to show in.
constexpr double kLevels[CalibrationOptimizer::kLevelCount] = {0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 255};

CalibrationColor Grey(double value) {
  CalibrationColor grey{};
  grey.value[0] = grey.value[1] = grey.value[2] = value;
  return grey;
}

uint16_t* Entries(QsaVideoLut* lut, int channel) {
  uint16_t* channels[3] = {lut->red, lut->green, lut->blue};
  return channels[channel];
}

// The ramp's output (0..255) for the grey's entry, per channel.
void ReadLutColor(const QsaVideoLut* lut, const double grey[3], double color[3]) {
  // The grey is turned into a byte index first, so this reads one table entry and does not
  // interpolate.
  for (int c = 0; c < 3; ++c)
    color[c] = QsaScaleFromWord(QsaGetVideoLutEntry(lut, c, QsaScaleToByte(grey[c], 0, 255)), 0, 255);
}

void LogColor(const char* name, const double xyz[3]) {
  double lab[3];
  QsaXYZToLab(xyz, QsaD50White, lab);
  QsaLogPrintf(kLogChannel, "%s: %.2f %.2f %.2f (Lab: %.2f %.2f %.2f)\n", name, xyz[0], xyz[1], xyz[2], lab[0], lab[1],
               lab[2]);
}

void LogDifference(const double measured[3], const double target[3], double delta) {
  double a[3], b[3];
  QsaXYZToLab(measured, QsaD50White, a);
  QsaXYZToLab(target, QsaD50White, b);
  const double dL = a[0] - b[0], da = a[1] - b[1], db = a[2] - b[2];
  QsaLogPrintf(kLogChannel, "delta: %.2f\n", delta);
  QsaLogPrintf(kLogChannel, "difference: %.2f %.2f %.2f\n", dL, da, db);
  // The value logged as c is the distance in the a-b plane, not a difference of two chromas.
  QsaLogPrintf(kLogChannel, "%.2f (L: %.2f, a: %.2f, b: %.2f, c: %.2f)\n", delta, dL, da, db, std::hypot(da, db));
}

}  // namespace

CalibrationOptimizer::CalibrationOptimizer() {
  // A failed allocation leaves a null pointer here, which CreateCalibrationOptimizer checks for
  // before it hands the object out.
  for (auto& correction : correction_) correction = new (std::nothrow) LinearInterpolator;
}

CalibrationOptimizer::~CalibrationOptimizer() {
  QsaDisposeMemory(startLut_);
  for (Interpolator* correction : correction_) delete correction;
}

CalibrationOptimizer* CreateCalibrationOptimizer() {
  auto* optimizer = new (std::nothrow) CalibrationOptimizer;
  if (optimizer && (!optimizer->correction_[0] || !optimizer->correction_[1] || !optimizer->correction_[2])) {
    delete optimizer;
    return nullptr;
  }
  return optimizer;
}

QsaStatus CalibrationOptimizer::Run() {
  if (!ui_) return kQsaBadArgument;
  std::fill(deltas_, deltas_ + kLevelCount, 0.0);
  // A second Run starts from the ramp then on the screen, so the one saved by an earlier Run is
  // dropped.
  QsaDisposeMemory(startLut_);
  startLut_ = QsaNewVideoLut();
  if (!startLut_) return kQsaOutOfMemory;
  if (QsaStatus status = QsaGetVideoLut(startLut_, screenIndex_)) return status;
  // The model takes only the three measured primaries and a fixed gamma of 2.0 per channel. It
  // need not match the display closely, since it only gives the direction of a step that is
  // measured again afterwards.
  BuildToneCurves(&model_, 2.0, 2.0, 2.0);
  if (QsaStatus status =
          SetPrimaries(&model_, measurements_[0].value, measurements_[1].value, measurements_[2].value))
    return status;
  const QsaStatus status = LevelLoop();
  // The deltas are logged even when the loop failed; a level that was not reached still shows 0.
  for (int32_t i = 1; i < kLevelCount; ++i) QsaLogPrintf(kLogChannel, "delta %d: %.2f\n", int(i), deltas_[i]);
  return status;
}

QsaStatus CalibrationOptimizer::LevelLoop() {
  QsaLogPrintf(kLogChannel, "pointcount = %d\n", int(kLevelCount));
  // With a zero offset at each level, the first ramp built equals the saved one.
  for (Interpolator* correction : correction_) {
    if (QsaStatus status = correction->SetSize(kLevelCount)) return status;
    for (int32_t i = 0; i < kLevelCount; ++i) correction->SetPoint(i, kLevels[i], 0.0);
    correction->Prepare();
  }
  // Measured into its own record: the grey's reading less the black, were
  // it written to the black itself, would take the black from itself.
  black_ = CalibrationColor{};
  CalibrationColor measured;
  if (QsaStatus status = MeasureGrey(Grey(0), &measured)) return status;
  black_ = measured;

  CalibrationColor white;
  // The white must come before the greys, since their targets are scaled from its reading.
  if (QsaStatus status = SettleWhite(&white)) return status;
  if (QsaStatus status = ui_->ReportProgress(1, kLevelCount)) return status;

  for (int32_t i = 1; i <= kLevelCount - 2; ++i) {
    double target[3];
    // Level 125 with gamma 2.0 and a white of Y = 100 gets (125 / 255)^2 = 0.240, a target of Y =
    // 24.0. White and grey readings both have the black taken off, so they compare directly.
    QsaVectorScale(3, white.value, std::pow(kLevels[i] / 255.0, targetGamma_), target);
    if (QsaStatus status = DoOptimizeLoop(i, target, false)) return status;
    if (QsaStatus status = ui_->ReportProgress(i + 1, kLevelCount)) return status;
  }
  return kQsaOk;
}

// The white brought to the target, unless it is the display's own, then
// read as often as each pass of its loop: the greys take its colour rather
// than the target's, so that the top of the ramp and the greys below it
// agree however near the white came to the target.
QsaStatus CalibrationOptimizer::SettleWhite(CalibrationColor* shown) {
  if (!ownWhite_) {
    double target[3];
    QsaVectorScale(3, targetWhite_, 100.0 / targetWhite_[1], target);
    if (QsaStatus status = DoOptimizeLoop(kLevelCount - 1, target, true)) return status;
  }
  return MeasureGrey(Grey(255), shown, kWhiteReadings);
}

// The mean of the readings, less the black.
QsaStatus CalibrationOptimizer::MeasureGrey(const CalibrationColor& request, CalibrationColor* measured,
                                            int32_t readings) {
  *measured = CalibrationColor{};
  // At least one reading is needed, as the sum is divided by their number. When a reading fails,
  // the output is left holding the partial sum.
  for (int32_t n = 0; n < readings; ++n) {
    CalibrationColor reading{};
    if (QsaStatus status = ui_->MeasureColor(request, kQsaSigXYZ, &reading)) return status;
    QsaVectorAdd(3, measured->value, reading.value, measured->value);
  }
  QsaVectorScale(3, measured->value, 1.0 / readings, measured->value);
  QsaVectorSub(3, measured->value, black_.value, measured->value);
  return kQsaOk;
}

QsaStatus CalibrationOptimizer::DoOptimizeLoop(int32_t level, const double target[3], bool white) {
  QsaVideoLut* lut = QsaNewVideoLut();
  if (!lut) return kQsaOutOfMemory;
  QsaLogPrintf(kLogChannel, "------------------------------\nDoOptimizeLoop %d %d\n", int(level), int(white));
  const double x = kLevels[level];
  const CalibrationColor grey = Grey(x);
  // Entry n holds the offsets that were loaded while pass n was measured, and its delta has the
  // same index. Entry 0 stays zero, which is the state of a level not yet corrected.
  double records[kPassLimit][3] = {};
  double deltas[kPassLimit] = {};
  int32_t passes = 0;
  QsaStatus status = ApplyCorrections(lut);
  if (status == kQsaOk) status = QsaSetVideoLut(lut, screenIndex_);
  for (int32_t n = 0; status == kQsaOk && n < kPassLimit; ++n) {
    CalibrationColor measured;
    if ((status = MeasureGrey(grey, &measured, white ? kWhiteReadings : 1)) != kQsaOk) break;
    double wanted[3];
    // For the white only the colour counts: the target is scaled to the measured luminance, so a
    // target of Y = 100 against a reading of Y = 80 is multiplied by 0.8. A grey must also reach
    // the target's luminance.
    QsaVectorScale(3, target, white ? measured.value[1] / target[1] : 1.0, wanted);
    QsaLogPrintf(kLogChannel, "rgb = %g\n", x);
    LogColor("measured", measured.value);
    // The measured colour brought to the target's luminance, beside the
    // target brought to the measured one.
    double brought[3];
    QsaVectorScale(3, measured.value, measured.value[1] > 0.0 ? target[1] / measured.value[1] : 1.0, brought);
    LogColor("measured scaled", brought);
    LogColor("target white scaled", wanted);
    deltas[n] = QsaColorDistance(kQsaSigXYZ, measured.value, wanted, kQsaSigLab);
    passes = n + 1;
    char text[64];
    std::snprintf(text, sizeof text, "Delta E: %.2f", deltas[n]);
    ui_->ShowStatusText(text);
    LogDifference(measured.value, wanted, deltas[n]);
    // Leaving here on the last pass keeps index n + 1 inside the records and avoids loading a
    // correction that no pass would measure. A pass worse than the one before also ends the loop.
    if (n == kPassLimit - 1 || (n > 0 && deltas[n] > deltas[n - 1])) break;
    double current[3], corrected[3], uncorrected[3];
    ReadLutColor(lut, grey.value, current);
    LogColor("current color", current);
    ComputeNewColor(measured.value, wanted, current, corrected);
    ReadLutColor(startLut_, grey.value, uncorrected);
    LogColor("uncorrected color", uncorrected);
    // The offset is taken from the saved ramp, not from the current one, because ApplyCorrections
    // adds it to the saved ramp. A saved value of 120, now at 118 and moved by +3, gives 121 and
    // so an offset of +1.
    QsaVectorSub(3, corrected, uncorrected, records[n + 1]);
    LogColor("new corrected color", records[n + 1]);
    status = SetCorrection(level, x, records[n + 1], lut);
  }
  if (status == kQsaOk && passes > 0) {
    // The last ramp loaded may not be the best, so the best offsets are loaded again. Deltas of
    // 3.0, 1.2 and 1.5 stop after the third pass and bring back the second; of equal deltas the
    // earliest wins.
    int32_t best = 0;
    for (int32_t n = 1; n < passes; ++n)
      if (deltas[n] < deltas[best]) best = n;
    deltas_[level] = deltas[best];
    QsaLogPrintf(kLogChannel, "imin = %d, delta = %.2f\n", int(best), deltas[best]);
    status = SetCorrection(level, x, records[best], lut);
  }
  QsaDisposeMemory(lut);
  return status;
}

void CalibrationOptimizer::ComputeNewColor(const double measured[3], const double target[3],
                                           const double current[3], double result[3]) const {
  double linear[3], targetDevice[3], measuredDevice[3], direction[3];
  model_.XYZToRGB(target, linear);
  DeviceFromScaledLinear(model_, linear, targetDevice);
  model_.XYZToRGB(measured, linear);
  DeviceFromScaledLinear(model_, linear, measuredDevice);
  // Only the difference between two model predictions is used, so an error common to both cancels
  // out.
  QsaVectorSub(3, targetDevice, measuredDevice, direction);
  QsaLogPrintf(kLogChannel, "direction: %.2f %.2f %.2f\n", direction[0], direction[1], direction[2]);
  QsaVectorAdd(3, current, direction, result);
  QsaLogPrintf(kLogChannel, "new color: %.2f %.2f %.2f\n", result[0], result[1], result[2]);
  // Scaling all three channels together keeps their ratio, where clipping one would shift the
  // colour: 270, 260, 240 becomes 255, 245.6, 226.7. The clamp below then lifts negative values to
  // 0.
  const double largest = std::fmax(result[0], std::fmax(result[1], result[2]));
  if (largest > 255.0) {
    QsaLogPrintf(kLogChannel, "scaling: %.2f\n", 255.0 / largest);
    QsaVectorScale(3, result, 255.0 / largest, result);
  }
  QsaVectorClamp(3, result, 0.0, 255.0, result);
}

QsaStatus CalibrationOptimizer::ApplyCorrections(QsaVideoLut* lut) const {
  const int32_t entries = startLut_->count;
  for (int c = 0; c < 3; ++c)
    for (int32_t i = 0; i < entries; ++i) {
      double correction = 0.0;
      // The entry's index is mapped to the 0..255 scale of the levels, whatever the table's
      // length. Offsets of 2 at level 100 and 4 at level 125 give 2.8 at position 110.
      if (QsaStatus status = correction_[c]->Evaluate(i * 255.0 / (entries - 1), &correction)) return status;
      const double start = QsaScaleFromWord(QsaGetVideoLutEntry(startLut_, c, i), 0, 255);
      Entries(lut, c)[i] = QsaScaleToWord(start + correction, 0, 255);
    }
  return kQsaOk;
}

QsaStatus CalibrationOptimizer::SetCorrection(int32_t level, double x, const double record[3], QsaVideoLut* lut) {
  for (int c = 0; c < 3; ++c) {
    // Moving one point changes the ramp only between the neighbouring levels; the offsets at the
    // other levels' own points stay as they were.
    if (QsaStatus status = correction_[c]->SetPoint(level, x, record[c])) return status;
    correction_[c]->Prepare();
  }
  if (QsaStatus status = ApplyCorrections(lut)) return status;
  return QsaSetVideoLut(lut, screenIndex_);
}
