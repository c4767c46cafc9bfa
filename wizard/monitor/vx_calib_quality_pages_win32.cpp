#include "wizard/monitor/vx_calib_quality_pages_win32.h"

#include "colorlib/spaces/color_difference.h"
#include "framework/core/messages.h"
#include "framework/core/qsa_event.h"
#include "framework/core/window_services.h"
#include "wizard/core/vx_display_model.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/monitor/vx_color_field_page_win32.h"
#include "wizard/monitor/vx_monitor_indicator_dlg_win32.h"
#include "wizard/monitor/vx_patch_locator.h"

namespace {

constexpr int32_t kPageTextLayout = kVxTextLeft | kVxTextTop | kVxTextWrap;  // 73
constexpr int32_t kCursorMargin = 20;  // px above and below the indicator where the cursor stays
constexpr int32_t kTextSaturatedSensor = 90181;

QsaColorRec LabRecord(double l) {
  QsaColorRec rec{};
  rec.space = kQsaSigLab;
  rec.value[0] = l;
  return rec;
}

}  // namespace

TVxMonitorCalibQualityPage::TVxMonitorCalibQualityPage(TQsaObject* owner, TVxProfilingData* data,
                                                       int16_t dialogId, int32_t indicatorKind)
    : TVxMonitorWizardPage(owner, data, dialogId), indicatorKind_(indicatorKind) {}

TVxMonitorCalibQualityPage::~TVxMonitorCalibQualityPage() { CloseWindows(); }

QsaStatus TVxMonitorCalibQualityPage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status != kQsaOk) return status;
  if (!data_) return kQsaBadArgument;
  start_.CreateButton3(this, kStartItem, QsaGetString(90005), QsaRect{11, 9, 11, 9});
  PlaceItem(kStartItem, 514, 514, 85, 37);
  data_->LoadLinearVideoLut();
  return kQsaOk;
}

void TVxMonitorCalibQualityPage::SetUpPage(int32_t text, int32_t textTop, const char* picture) {
  text_.Create(this, kTextItem, QsaGetString(text), kPageTextLayout, 1, "");
  PlaceItem(kTextItem, 42, textTop, 378, 40);
  SetBackgroundImage((data_->GetDisplayKindName() + picture).CStr());
  UpdateNavigation();
}

// A click on Start handled inside the work (the user's stop and Start both
// taken while a reading waited) starts the loop once that work is over.
QsaStatus TVxMonitorCalibQualityPage::OnItemClicked(int16_t item) {
  if (item != kStartItem) return kQsaOk;
  if (working_)
    startAsked_ = true;
  else
    ToggleAdjustment(nullptr);
  return kQsaOk;
}

QsaStatus TVxMonitorCalibQualityPage::HandleCommand(TQsaEvent* event, int32_t command) {
  if (command == kVxCmdIndicatorStop) {
    StopAdjustment(0);
    return kQsaOk;
  }
  if (command == kVxCmdIndicatorMeasure) RequestMeasurement();
  if (command == kVxCmdConnectionChanged && event && event->GetParam() == 0) deviceLost_ = 1;
  return TVxMonitorWizardPage::HandleCommand(event, command);
}

// The windows a stop put away are closed and a Start asked meanwhile
// taken; no reading while a box or dialog lies in front of the colour
// field: it may cover the patch the instrument reads.  A tick that comes
// inside the work (a box's messages) does nothing.
QsaStatus TVxMonitorCalibQualityPage::OnTimer(TQsaEvent* event) {
  if (working_) return kQsaOk;
  CloseWindowsPutAway();
  if (startAsked_) {
    startAsked_ = false;
    if (!IsBusy()) ToggleAdjustment(nullptr);
  }
  if (VxBoxOverScreen(field_)) return kQsaOk;
  working_ = true;
  const QsaStatus status = TVxMonitorWizardPage::OnTimer(event);
  working_ = false;
  return status;
}

int TVxMonitorCalibQualityPage::UpdateIdleCursor() {
  if (field_ && field_->IsMouseOverField()) return 1;
  if (IsBusy()) return 1;
  return TVxMonitorWizardPage::UpdateIdleCursor();
}

void TVxMonitorCalibQualityPage::Close() {
  CloseWindows();
  TVxMonitorWizardPage::Close();
}

void TVxMonitorCalibQualityPage::StopAdjustment(int32_t goToDeviceStep) {
  if (IsBusy()) ToggleAdjustment(nullptr);
  if ((goToDeviceStep || deviceLost_) && GetOwnerWindow())
    QsaSendCommand(GetOwnerWindow(), kVxCmdGoToStep, uintptr_t(StepAfterDeviceCheck()));
}

// Every start and stop begins another run of the loop.  Start is off while
// the loop starts, so that a second click cannot start it again meanwhile.
void TVxMonitorCalibQualityPage::ToggleAdjustment(const QsaRGB* colour) {
  ++run_;
  if (IsBusy()) {
    EndBusy();
    PutAwayWindows();
    VxRestoreCursor();
    start_.SetEnabled(1);
    return;
  }
  start_.SetEnabled(0);
  working_ = true;
  const bool started = StartLoop(colour);
  working_ = false;
  if (!started) start_.SetEnabled(1);
}

// The colour field and the indicator up and the loop running; else the
// user was told why not, and the wizard went where the cause is mended.
bool TVxMonitorCalibQualityPage::StartLoop(const QsaRGB* colour) {
  const int32_t located = OpenColorField(colour);
  if (located == kVxLocateSaturated) {
    VxRestoreCursor();
    QsaMessageBox(QsaGetString(kTextSaturatedSensor), kQsaBoxError, nullptr, GetHWND(), 0);
    if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdGoToStep, uintptr_t(StepAfterDeviceCheck()));
  }
  if (located != kVxLocateGoOn && located != kVxLocateSaturated && located != kVxLocateStopped)
    GoBackWithoutColourField(located);
  if (located != kVxLocateGoOn) return false;
  CreateIndicator();
  if (indicator_ && indicator_->Create(kVxIndicatorCreateFlags, field_->GetHWND(), 0, 0) == kQsaOk) indicator_->Show();
  BeginBusy();
  if (!data_->patchAreaKnown && !ConfirmWithoutArea()) ToggleAdjustment(nullptr);
  return IsBusy();
}

// The colour field opened, showing the colour, and the instrument located
// on it (kVxLocateGoOn); else the field closed again: the user gave up, or
// the light saturates the sensor.
int32_t TVxMonitorCalibQualityPage::OpenColorField(const QsaRGB* colour) {
  CloseWindows();
  field_ = VxOpenColorField(data_, this);
  if (!field_) return kVxLocateNoField;
  if (colour) QsaSendCommand(field_, kVxCmdShowColour, reinterpret_cast<uintptr_t>(colour));
  const int32_t located = field_->ShowAndLocate();
  if (located != kVxLocateGoOn) CloseWindows();
  return located;
}

// Asks whether to go on without a located area (the loop paused meanwhile).
bool TVxMonitorCalibQualityPage::ConfirmWithoutArea() {
  HideIndicator();
  EndBusy();
  const bool yes = QsaMessageBox(QsaGetString(90050), 3, nullptr, GetHWND(), 4) == kQsaOk;
  BeginBusy();
  if (yes) ShowIndicator();
  return yes;
}

void TVxMonitorCalibQualityPage::CreateIndicator() {
  indicator_ = new TVxMonitorIndicatorDlg(data_, this, &indicatorKind_);
}

// The indicator and the colour field go the one way of the windows over
// the screen (VxCloseOverScreen), the keyboard back to the page.
void TVxMonitorCalibQualityPage::CloseWindows() {
  CloseWindowsPutAway();
  TDialog* indicator = indicator_;
  TDialog* field = field_;
  indicator_ = nullptr;
  field_ = nullptr;
  VxCloseOverScreen(this, {indicator, field});
}

// A stop hides them at once, the keyboard back to the page, and the page's
// next tick closes them: the stop comes from a handler of theirs, whose
// window's object must outlive it.
void TVxMonitorCalibQualityPage::PutAwayWindows() {
  CloseWindowsPutAway();
  VxHideOverScreen(this, {indicator_, field_});
  putAway_[0] = indicator_;
  putAway_[1] = field_;
  indicator_ = nullptr;
  field_ = nullptr;
}

void TVxMonitorCalibQualityPage::CloseWindowsPutAway() {
  if (!putAway_[0] && !putAway_[1]) return;
  TDialog* indicator = putAway_[0];
  TDialog* field = putAway_[1];
  putAway_[0] = putAway_[1] = nullptr;
  VxCloseOverScreen(this, {indicator, field});
}

void TVxMonitorCalibQualityPage::ShowIndicator() {
  if (indicator_) indicator_->Show();
}

void TVxMonitorCalibQualityPage::HideIndicator() {
  if (indicator_) indicator_->Hide();
}

void TVxMonitorCalibQualityPage::SendToIndicator(const VxIndicatorValues& values) {
  for (const auto& [key, value] : values) sent_[key] = value;
  if (indicator_) indicator_->UpdateValues(values);
}

void TVxMonitorCalibQualityPage::SendToIndicator(int32_t command) {
  if (indicator_) QsaSendCommand(indicator_, command, 0);
}

void TVxMonitorCalibQualityPage::HideCursorOverField() {
  if (!field_ || !field_->IsMouseOverField()) return;
  if (indicator_ && indicator_->GetHWND()) {
    RECT around{};
    ::GetWindowRect(indicator_->GetHWND(), &around);
    InflateRect(&around, 0, kCursorMargin);
    POINT mouse{};
    GetCursorPos(&mouse);
    if (PtInRect(&around, mouse)) return;
  }
  VxHideCursorOnce();
}

void TVxMonitorCalibQualityPage::ShowMessage(int32_t text) {
  VxRestoreCursor();
  HideIndicator();
  QsaMessageBox(QsaGetString(text), 0, nullptr, GetHWND(), 0);
  ShowIndicator();
}

QsaStatus TVxMonitorCalibQualityPage::ReadPatch(const QsaRGB* colour, icColorSpaceSignature space, double out[3]) {
  const uint32_t run = run_;
  if (field_ && colour) QsaSendCommand(field_, kVxCmdShowColour, reinterpret_cast<uintptr_t>(colour));
  HideCursorOverField();
  const QsaStatus status = VxMeasureColor(VxGetCurrentDevice(true), space, out);
  return RunEnded(run) ? kQsaCancelled : status;
}

QsaStatus TVxMonitorCalibQualityPage::MeasurePatch(QsaRGB colour, QsaColorRec* out, icColorSpaceSignature space) {
  const uint32_t run = run_;
  const QsaStatus status = ReadPatch(&colour, space, out->value);
  out->space = space;
  QsaResetScreenSaverTimer();
  if (status == kQsaOk || RunEnded(run)) return status;
  TellReadingFailed(status);
  return kQsaCancelled;
}

void TVxMonitorCalibQualityPage::TellReadingFailed(QsaStatus status) {
  ShowMessage(status == kQsaSensorSaturated ? kTextSaturatedSensor : 20710);
}

QsaStatus TVxMonitorCalibQualityPage::MeasurePrimaries(bool reuse) {
  if (!VxGetCurrentDevice(true)) return kQsaOk;
  data_->LoadLinearVideoLut();
  if (reuse && data_->primariesMeasured) return kQsaOk;
  const QsaRGB colours[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  double primaries[3][3];
  const uint32_t run = run_;
  for (int i = 0; i < 3; ++i) {
    const QsaStatus status = ReadPatch(&colours[i], kQsaSigXYZ, primaries[i]);
    if (status == kQsaOk) continue;
    if (!RunEnded(run)) TellReadingFailed(status);
    return status;
  }
  if (field_) QsaSendCommand(field_, kVxCmdShowColour, reinterpret_cast<uintptr_t>(&kQsaWhite));
  BuildToneCurves(&data_->displayModel, 1.0, 1.0, 1.0);
  if (SetPrimaries(&data_->displayModel, primaries[0], primaries[1], primaries[2]) == kQsaOk) {
    data_->primariesMeasured = 1;
    return kQsaOk;
  }
  ShowMessage(90180);
  return kQsaCancelled;
}

TVxMonitorCalibContrastPage::TVxMonitorCalibContrastPage(TQsaObject* owner, TVxProfilingData* data)
    : TVxMonitorCalibQualityPage(owner, data, kVxContrastTemplate, kVxIndicatorContrast) {}

QsaStatus TVxMonitorCalibContrastPage::InitPage() {
  const QsaStatus status = TVxMonitorCalibQualityPage::InitPage();
  if (status != kQsaOk) return status;
  SetUpPage(90508, 526, "CalibContrastPage");
  return kQsaOk;
}

void TVxMonitorCalibContrastPage::ToggleAdjustment(const QsaRGB* colour) {
  if (IsBusy()) {
    TVxMonitorCalibQualityPage::ToggleAdjustment(colour);
    return;
  }
  whiteRef_ = LabRecord(0.0);
  blackRef_ = LabRecord(0.0);
  TVxMonitorCalibQualityPage::ToggleAdjustment(&kQsaBlack);
}

QsaStatus TVxMonitorCalibContrastPage::DoPendingWork() {
  const uint32_t run = Run();
  QsaColorRec m{};
  QsaStatus status = MeasurePatch(kQsaBlack, &m, kQsaSigLab);
  if (status == kQsaOk && blackRef_.value[0] + 0.1 < m.value[0]) {
    blackRef_ = m;
    status = MeasurePatch(kQsaWhite, &whiteRef_, kQsaSigLab);
  }
  if (RunEnded(run)) return kQsaOk;
  if (status != kQsaOk) {
    StopAdjustment(1);
    return status;
  }
  SendToIndicator(VxIndicatorValues{{kVxValueContrastNeedle, VxContrastNeedle(whiteRef_.value[0], blackRef_.value[0], m.value[0])}});
  return kQsaOk;
}

TVxMonitorCalibBrightnessPage::TVxMonitorCalibBrightnessPage(TQsaObject* owner, TVxProfilingData* data)
    : TVxMonitorCalibQualityPage(owner, data, kVxBrightnessTemplate, kVxIndicatorBrightness) {}

QsaStatus TVxMonitorCalibBrightnessPage::InitPage() {
  const QsaStatus status = TVxMonitorCalibQualityPage::InitPage();
  if (status != kQsaOk) return status;
  SetUpPage(90517, 526, "CalibBrightnessPage");
  state_ = kVxBrightnessIdle;
  return kQsaOk;
}

void TVxMonitorCalibBrightnessPage::ToggleAdjustment(const QsaRGB*) {
  if (state_ != kVxBrightnessIdle) {
    state_ = kVxBrightnessStop;
    return;
  }
  state_ = kVxBrightnessWaiting;
  guess_ = VxBrightnessGuess{};
  darkestBlack_ = LabRecord(100.0);
  TVxMonitorCalibQualityPage::ToggleAdjustment(&kQsaBlack);
  if (!IsBusy()) state_ = kVxBrightnessIdle;  // the loop did not start: the next click starts it
}

QsaStatus TVxMonitorCalibBrightnessPage::MeasureDimmedBlack(QsaColorRec* out) {
  TTarvikDevice* device = VxGetCurrentDevice(true);
  if (!device) return kQsaNoDevice;
  device->SetPatchIntensity(1);
  const QsaStatus status = MeasurePatch(kQsaBlack, out, kQsaSigLab);
  device->SetPatchIntensity(0);
  return status;
}

QsaStatus TVxMonitorCalibBrightnessPage::DoPendingWork() {
  if (state_ == kVxBrightnessStop) {
    TVxMonitorCalibQualityPage::ToggleAdjustment(nullptr);
    state_ = kVxBrightnessIdle;
    return kQsaOk;
  }
  if (state_ != kVxBrightnessMeasure) return kQsaOk;
  SetWaitCursor();
  QsaColorRec m{};
  const QsaStatus status = MeasureDimmedBlack(&m);
  if (status != kQsaOk) {
    StopAdjustment(0);
    return status;
  }
  if (m.value[0] < darkestBlack_.value[0]) darkestBlack_ = m;
  state_ = kVxBrightnessWaiting;
  const double needle = VxBrightnessNeedle(QsaColorDistance(kQsaSigLab, m.value, darkestBlack_.value, kQsaSigXYZ));
  VxAdvanceBrightnessGuess(needle, &guess_);
  SendToIndicator(VxIndicatorValues{{kVxValueBrightnessNeedle, needle}, {kVxValueBrightnessControl, guess_.position}});
  SetArrowCursor();
  return kQsaOk;
}
