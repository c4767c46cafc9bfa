/*
 * Runs the measuring loops of the two adjustment pages. ToggleAdjustment starts or stops a run,
 * and DoPendingWork then does one step per call: first the primaries, which fill the display
 * model, then one reading of white after another, judged against that model and sent to the
 * indicator. VxAdjustmentTiming holds the pause between steps and whether the primaries are done.
 * A reading can let a stop through while it waits, so each step notes the run number first and
 * leaves the state alone if that run has ended.
 */
#include "wizard/monitor/vx_white_point_pages_win32.h"

#include <cstring>

#include "wizard/core/vx_clock.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/monitor/vx_color_field_page_win32.h"

namespace {

constexpr QsaRGB kRed{255, 0, 0};
constexpr uint32_t kWhitePause = 10;  // ms between two white readings
constexpr int32_t kRadioLayout = kVxTextLeft | kVxTextMiddle;  // 33
// The two ways of reaching the white: the monitor's gain controls or its presets.
constexpr int32_t kTextRgbControls = 90531, kTextPresets = 90532;
// The white read does not fit the primaries read at the start.
constexpr int32_t kTextImplausible = 90180;

}  // namespace

// Before the first Mark every pause counts as over, so the first run of a page reads at once.
bool VxAdjustmentTiming::Elapsed(uint32_t milliseconds) const {
  return !timeSet || VxTickCount() - lastTime >= milliseconds;
}

void VxAdjustmentTiming::Mark() {
  lastTime = VxTickCount();
  timeSet = 1;
}

TVxMonitorCalibRGBPage::TVxMonitorCalibRGBPage(TQsaObject* owner, TVxProfilingData* data)
    : TVxMonitorCalibQualityPage(owner, data, kVxWhitePointTemplate, kVxIndicatorRgbLcd) {
  // The target is copied when the page is built; a later change of data_->whiteXYZ does not reach
  // this page.
  if (data_) std::memcpy(targetWhite_, data_->whiteXYZ, sizeof targetWhite_);
}

QsaStatus TVxMonitorCalibRGBPage::InitPage() {
  const QsaStatus status = TVxMonitorCalibQualityPage::InitPage();
  // The items below are created only on a page the base class could set up.
  if (status != kQsaOk) return status;
  PlaceItem(kStartItem, 508, 564, 85, 37);
  rgb_.CreateWithLayout(this, kRGBItem, QsaGetString(kTextRgbControls), kRadioLayout, QsaRect{});
  presets_.CreateWithLayout(this, kPresetItem, QsaGetString(kTextPresets), kRadioLayout, QsaRect{});
  PlaceItem(kRGBItem, 450, 490, 190, 18);
  PlaceItem(kPresetItem, 450, 521, 190, 18);
  // The stored choice decides both the checked radio button and the background picture, so a page
  // opened again shows what was chosen before.
  const bool presets = data_->rgbNotAvailable != 0;
  rgb_.SetChecked(!presets);
  presets_.SetChecked(presets);
  SetUpPage(90535, 490, presets ? "CTPreset" : "CTRGBControls");
  return kQsaOk;
}

QsaStatus TVxMonitorCalibRGBPage::OnItemClicked(int16_t item) {
  if (item == kRGBItem || item == kPresetItem) {
    ChoosePresets(item == kPresetItem);
    return kQsaOk;
  }
  return TVxMonitorCalibQualityPage::OnItemClicked(item);
}

// The indicator keeps its kind until the loop starts again.
void TVxMonitorCalibRGBPage::ChoosePresets(bool presets) {
  presets_.SetChecked(presets);
  rgb_.SetChecked(!presets);
  // ToggleAdjustment reads this flag at the next start to pick the indicator kind.
  data_->rgbNotAvailable = presets ? 1 : 0;
  SetBackgroundImage((data_->GetDisplayKindName() + (presets ? "CTPreset" : "CTRGBControls")).CStr());
  Invalidate();
}

// Serves as both start and stop, told apart by IsBusy before the base call; the colour passed in
// is ignored. A start passes red to the base class, a stop passes null.
void TVxMonitorCalibRGBPage::ToggleAdjustment(const QsaRGB*) {
  if (!IsBusy()) {
    data_->LoadLinearVideoLut();
    // The kind is worked out at each start, because the radio buttons may have changed the flag
    // since the last run.
    SetIndicatorKind(VxWhitePointIndicatorKind(data_->rgbNotAvailable != 0, data_->isLCDDisplay != 0,
                                               data_->useTargetLuminance != 0));
    TVxMonitorCalibQualityPage::ToggleAdjustment(&kRed);
  } else {
    TVxMonitorCalibQualityPage::ToggleAdjustment(nullptr);
  }
  // Still busy here means a run has just begun. Otherwise it is over: the mark makes the next
  // start wait out kVxPrimariesPause, and the cleared flag makes it read the primaries again.
  if (IsBusy()) return;
  timing_.Mark();
  timing_.primariesDone = 0;
  // Stop stays disabled until DoPendingWork has the primaries and sends kVxCmdEnableStop.
  SendToIndicator(kVxCmdDisableStop);
}

// A stop handled while a reading waited ends the step there (RunEnded).
QsaStatus TVxMonitorCalibRGBPage::DoPendingWork() {
  const uint32_t run = Run();
  if (!timing_.primariesDone) {
    // Returning kQsaOk without work leaves the step to a later call.
    if (!timing_.Elapsed(kVxPrimariesPause)) return kQsaOk;
    const QsaStatus status = MeasurePrimaries(false);
    // This check comes before anything is sent or stored, since the status belongs to a run that
    // is no longer current.
    if (RunEnded(run)) return kQsaOk;
    SendToIndicator(kVxCmdEnableStop);
    // A cancelled reading ends the run the way a stop does; any other failure goes through
    // StopAdjustment.
    if (status == kQsaCancelled) {
      ToggleAdjustment(nullptr);
    } else if (status != kQsaOk) {
      StopAdjustment(1);
    } else {
      timing_.primariesDone = 1;
      timing_.Mark();
    }
    return kQsaOk;
  }
  if (!timing_.Elapsed(kWhitePause)) return kQsaOk;
  const QsaStatus status = MeasureWhite();
  if (RunEnded(run)) return kQsaOk;
  if (status != kQsaOk)
    StopAdjustment(1);
  else
    timing_.Mark();
  return kQsaOk;
}

QsaStatus TVxMonitorCalibRGBPage::MeasureWhite() {
  // Without a device the step counts as done, so the loop goes on and asks again after the next
  // pause. The luminance page ends its run in the same case.
  if (!VxGetCurrentDevice(true)) return kQsaOk;
  double m[3];
  const uint32_t run = Run();
  QsaStatus status = ReadPatch(nullptr, kQsaSigXYZ, m);
  if (status != kQsaOk) {
    // A failure caused by the stop itself is not told, but its status still goes back to the
    // caller.
    if (!RunEnded(run)) TellReadingFailed(status);
    return status;
  }
  // The luminance target counts here only for displays that are not LCDs; an LCD's luminance has
  // its own page below.
  const bool absolute = data_->useTargetLuminance && !data_->isLCDDisplay;
  VxWhitePointReading reading;
  status = VxReadWhitePoint(data_->displayModel, m, targetWhite_, absolute, data_->targetLuminance, &reading);
  if (status != kQsaOk) {
    ShowMessage(kTextImplausible);
    return status;
  }
  SendToIndicator(VxIndicatorValues{{kVxValueRed, reading.deviation[0]},
                                    {kVxValueGreen, reading.deviation[1]},
                                    {kVxValueBlue, reading.deviation[2]},
                                    {kVxValueTargetKelvin, data_->kelvin},
                                    {kVxValueKelvin, double(reading.measuredKelvin)},
                                    {kVxValueTargetLuminance, data_->targetLuminance},
                                    {kVxValueLuminance, reading.reachableLuminance}});
  return kQsaOk;
}

TVxMonitorCalibLCDLumPage::TVxMonitorCalibLCDLumPage(TQsaObject* owner, TVxProfilingData* data)
    : TVxMonitorCalibQualityPage(owner, data, kVxLCDLuminanceTemplate, kVxIndicatorLuminance) {
  if (data_) std::memcpy(targetWhite_, data_->whiteXYZ, sizeof targetWhite_);
}

QsaStatus TVxMonitorCalibLCDLumPage::InitPage() {
  const QsaStatus status = TVxMonitorCalibQualityPage::InitPage();
  if (status != kQsaOk) return status;
  SetUpPage(90539, 490, "CalibBrightnessPage");
  return kQsaOk;
}

void TVxMonitorCalibLCDLumPage::ToggleAdjustment(const QsaRGB*) {
  if (!IsBusy()) {
    // Cleared at the start of a run here, where the white point page clears it at the end.
    timing_.primariesDone = 0;
    TVxMonitorCalibQualityPage::ToggleAdjustment(&kQsaWhite);
  } else {
    TVxMonitorCalibQualityPage::ToggleAdjustment(nullptr);
  }
  // Sent after a start and after a stop alike, so the field is told to show white in both states.
  if (ColorField()) QsaSendCommand(ColorField(), kVxCmdShowColour, reinterpret_cast<uintptr_t>(&kQsaWhite));
}

QsaStatus TVxMonitorCalibLCDLumPage::DoPendingWork() {
  // One pause covers both kinds of step, so luminance readings are at least 2000 ms apart, against
  // 10 ms for the white point page.
  if (!timing_.Elapsed(kVxPrimariesPause)) return kQsaOk;
  const uint32_t run = Run();
  if (timing_.primariesDone) {
    const QsaStatus status = MeasureLuminance();
    if (RunEnded(run)) return kQsaOk;
    if (status != kQsaOk) StopAdjustment(1);
  } else {
    const QsaStatus status = MeasurePrimaries(true);  // unless the white point page read them in this run
    if (RunEnded(run)) return kQsaOk;
    SendToIndicator(kVxCmdEnableStop);
    if (status == kQsaCancelled)
      ToggleAdjustment(nullptr);
    else if (status != kQsaOk)
      StopAdjustment(1);
    else
      timing_.primariesDone = 1;
  }
  // Also reached after a failure, so a restart soon afterwards waits out the rest of the pause.
  timing_.Mark();
  return kQsaOk;
}

QsaStatus TVxMonitorCalibLCDLumPage::MeasureLuminance() {
  if (!VxGetCurrentDevice(true)) {
    TellReadingFailed(kQsaNoDevice);
    return kQsaNoDevice;
  }
  double m[3];
  const uint32_t run = Run();
  QsaStatus status = ReadPatch(nullptr, kQsaSigXYZ, m);
  if (status != kQsaOk && !RunEnded(run)) TellReadingFailed(status);
  // With no indicator to tell, a good reading ends here with kQsaOk and the model is not asked.
  if (status != kQsaOk || !Indicator()) return status;
  double scale = 0.0;
  status = VxDisplayModelWhiteScale(&data_->displayModel, m, targetWhite_, &scale);
  if (status != kQsaOk) {
    ShowMessage(kTextImplausible);
    return status;
  }
  // The scale is the factor on the target white that the display can reach: a scale of 1.2 and a
  // target Y of 100 give a luminance of 120.
  const double luminance = scale * targetWhite_[1];
  SendToIndicator(VxIndicatorValues{{kVxValueLuminance, luminance},
                                    {kVxValueTargetLuminance, data_->targetLuminance},
                                    {kVxValueLuminanceNeedle, VxLuminanceNeedle(luminance, data_->targetLuminance)}});
  return kQsaOk;
}
