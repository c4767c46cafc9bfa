#include "wizard/monitor/vx_monitor_measuring_page_win32.h"

#include <cstring>
#include <string>

#include "colorlib/measure/meas_data.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/config_file.h"
#include "framework/core/main_object.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/platform_services.h"
#include "framework/core/property_tree.h"
#include "framework/core/qsa_event.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/core/window_services.h"
#include "framework/platform/cursors.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/file_selection.h"
#include "wizard/core/vx_clock.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_profile_calculation.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/monitor/vx_display_windows_win32.h"
#include "wizard/monitor/vx_monitor_measuring.h"
#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_monitor_wizard.h"
#include "wizard/monitor/vx_vxtune.h"

namespace {

constexpr int32_t kTextMeasuring = 90541, kTextNoPosition = 90050, kTextBadCalibration = 90180,
                  kTextSaturated = 90181, kTextProfileFailed = 90853, kTextPrecalibrationMeasurementFailed = 90071,
                  kTextPrecalibrationStopped = 90072, kTextPrecalibrationSaturated = 90073,
                  kTextPrecalibrationSaturatedNotBack = 93575, kTextPrecalibrationMonitorRefused = 93579,
                  kTextOptimiserMeasurementFailed = 90187, kTextOptimiserRampFailed = 90188,
                  kTextBackWhileMeasuring = 93567;

bool Projector(const TVxMonitorWizardData* data) { return data->kind == kVxProjectorKind; }

// The window still exists (looked up in the object list).

// A box's text, followed by what the monitor did not get back.
std::string WithNote(int32_t text, const std::string& note) {
  const char* found = QsaGetString(text);
  const std::string told = found ? found : "";
  return note.empty() ? told : told + " " + note;
}

}  // namespace

QsaStatus TVxCalibratorUI::MeasureColor(const CalibrationColor& request, icColorSpaceSignature,
                                        CalibrationColor* measured) {
  QsaPumpMessages(true);
  if (Cancelled()) return kQsaCancelled;
  if (!measured) return kQsaBadArgument;
  TVxCalibratorMeasureRequest ask{{request.value[0], request.value[1], request.value[2]}, {}};
  TQsaEvent event;
  event.SetParam(reinterpret_cast<uintptr_t>(&ask));
  QsaStatus status = owner_->HandleCommand(&event, kVxCmdCalibratorMeasure);
  if (status == kQsaOk)
    for (int i = 0; i < 3; ++i) measured->value[i] = ask.xyz[i];
  else if (status != kQsaCancelled)
    measureFailed_ = 1;
  QsaPumpMessages(true);
  return Cancelled() ? kQsaCancelled : status;
}

// The stop button, or the program quitting while the optimiser runs.
bool TVxCalibratorUI::Cancelled() const { return cancelled_ || QsaIsQuitPending(); }

QsaStatus TVxCalibratorUI::ReportProgress(int32_t step, int32_t) {
  if (Cancelled()) return kQsaCancelled;
  TQsaEvent event;
  event.SetParam(uintptr_t(step + offset_));
  return owner_->HandleCommand(&event, kVxCmdCalibratorProgress);
}

TVxMonitorMeasuringPage::TVxMonitorMeasuringPage(TQsaObject* owner, TVxProfilingData* data)
    : TVxMonitorWizardPage(owner, data, kVxMeasuringTemplate) {
  if (!data_) return;
  state_ = VxFirstMeasuringState(*data_);
  if (state_ == kVxMeasureStartPrecalibration) {
    VxSetPrecalibrationHost(this);
    VxRegisterPrecalibration(*data_);
  }
}

TVxMonitorMeasuringPage::~TVxMonitorMeasuringPage() {
  LeavePrecalibration();
  CloseWindows();
}

// Every way out: a run still going is stopped and its worker served until
// it ended, and the callbacks no longer reach this page.  What the stop
// could not give the monitor back is told then, the windows over the
// screen gone first.
void TVxMonitorMeasuringPage::LeavePrecalibration() {
  if (VxPrecalibrationHost() != this && VxPrecalibrationEnded()) return;
  const bool running = !VxPrecalibrationEnded();
  VxEndPrecalibration(kVxPrecalibrationEndTimeout);
  if (!running) return;
  HideWindows();
  VxTellNotGivenBack(GetHWND());
}

QsaStatus TVxMonitorMeasuringPage::OnEnterPage(int, TQsaObject*) {
  if (!data_) return kQsaBadArgument;
  char folder[1024] = {};
  QsaGetProgramFolder(folder);
  QsaStatus status = VxLoadMonitorTestChart(data_, folder);
  if (status != kQsaOk) return status;
  TTarvikDevice* device = VxGetCurrentDevice(true);
  status = VxPrepareMonitorSamples(data_, device ? device->GetDisplayName() : nullptr, &testChartCount_);
  if (status == kQsaOk) progressTotal_ = int16_t(progressTotal_ + testChartCount_);
  return status;
}

QsaStatus TVxMonitorMeasuringPage::InitPage() {
  QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  if (!data_) return kQsaBadArgument;
  PlaceItem(kMessageItem, 200, 240, 200, 30);
  message_.Create(this, kMessageItem, QsaGetString(kTextMeasuring), kVxTextLeft | kVxTextTop, 1, "");
  SetBackgroundImage("StartPage");
  UpdateNavigation();
  bool measuring = false;
  status = OpenWindows(&measuring);
  if (status != kQsaOk || !measuring) return status;
  SetUpState();
  if (ProfileFromTestFile()) return kQsaOk;
  if (VxMeasuresCalibrationPatches(*data_)) progressTotal_ = int16_t(progressTotal_ + kVxCalibrationPatchCount);
  const QsaPropertyTree* preferences = VxGetPreferences();
  if (QsaGetIntegerProperty(preferences, "SimulateOrvix", 0) == 1)
    QsaMessageBox("Start Measuring", kQsaBoxInformation, nullptr, GetHWND(), 0);
  startTime_ = VxTickCount();
  BeginBusy();
  if (!Projector(data_) && !data_->patchAreaKnown) AskToMeasureWithoutPosition();
  return kQsaOk;
}

// The colour field over the instrument and the indicator on it (measuring:
// whether they are up).  When the user gives up the locating the page is
// not shown and the wizard goes back, saying so; a sensor saturated while
// locating is told at once and the wizard goes back to the instrument's
// step.
QsaStatus TVxMonitorMeasuringPage::OpenWindows(bool* measuring) {
  const TVxDisplayWindows& windows = VxDisplayWindows();
  if (!windows.openColorField) return kQsaOk;
  patchWindow_ = windows.openColorField(data_, this);
  if (!patchWindow_) return kQsaOutOfMemory;
  const int32_t located = windows.showAndLocate ? windows.showAndLocate(patchWindow_) : kVxLocateGoOn;
  if (located == kVxLocateStopped) return kQsaOk;  // the field's close, which follows, stops the page
  if (located != kVxLocateGoOn) {
    SetFlags(GetFlags() | kQsaDialogHidden);
    if (located == kVxLocateSaturated)
      ReportSaturation();
    else
      GoBackWithoutColourField(located);
    return kQsaOk;
  }
  *measuring = true;
  if (windows.openIndicator) {
    indicator_ = windows.openIndicator(data_, this, kVxIndicatorMeasuring, patchWindow_->GetHWND());
    if (!indicator_) return kQsaOutOfMemory;
    indicator_->Show();
  }
  return kQsaOk;
}

void TVxMonitorMeasuringPage::SetUpState() {
  if (data_->UsesPrecalibration()) {
    progressTotal_ = int16_t(progressTotal_ + kVxPrecalibrationWeight);
    state_ = kVxMeasureStartPrecalibration;
  } else if (VxMeasuresCalibrationPatches(*data_)) {
    state_ = kVxMeasureLoadLinearLut;
    data_->LoadLinearVideoLut();
    if (!Projector(data_)) {
      Calibrator* optimiser = CreateCalibrationOptimizer();
      if (optimiser) progressTotal_ = int16_t(progressTotal_ + optimiser->GetLevelCount());
      if (optimiser) optimiser->Release();
    }
  } else {
    state_ = kVxMeasureShowChartPatch;
  }
}

// The testers' entry: with "QA-Features" holding "enabled" in the Config
// file and Shift and Control held, a measurement file picked in the
// open-file dialog stands for the chart; its profile made, the wizard
// moves on without measuring.  A file that cannot be read is ignored.
bool TVxMonitorMeasuringPage::ProfileFromTestFile() {
  if (!TVxConfigFile().ValueContains("QA-Features", "enabled")) return false;
  if (!(GetKeyState(VK_SHIFT) & 0x8000) || !(GetKeyState(VK_CONTROL) & 0x8000)) return false;
  TSelectDstSrcFileDialog dialog;
  dialog.Init("", "", kQsaKindText, GetHWND(), nullptr, "TVxMonitorMeasuringPage", VxGetPreferences());
  if (dialog.SelectSource(GetHWND()) != kQsaOk) return false;
  char path[kQsaPathSize] = {};
  dialog.GetFile(path);
  if (VxLoadMonitorMeasurementFile(data_, path) != kQsaOk) return false;
  const auto compute = VxDisplayWindows().computeProfile;
  if (!compute || compute(data_) != kQsaOk) return false;
  state_ = kVxMeasureDone;
  OnNext();
  return true;
}

void TVxMonitorMeasuringPage::AskToMeasureWithoutPosition() {
  if (indicator_) ShowWindow(indicator_->GetHWND(), SW_HIDE);
  EndBusy();
  const QsaStatus answer = QsaMessageBox(QsaGetString(kTextNoPosition), kQsaBoxYesNo, nullptr, GetHWND(), 0);
  BeginBusy();
  if (answer == kQsaAnsweredNo)
    StopMeasuring(kBackOnePage);
  else if (indicator_)
    indicator_->Show();
}

int32_t TVxMonitorMeasuringPage::UnsavedWork() const { return IsBusy() ? kVxMeasuringUnderWay : 0; }

bool TVxMonitorMeasuringPage::DelayPassed() const { return VxTickCount() - startTime_ >= startDelay_; }

// A window over the screen that another program took off the screen stops
// the work as the indicator's stop does; the windows go at once (a
// pre-calibration's stop keeps them while it gives the monitor back), so
// that the stop comes once.
bool TVxMonitorMeasuringPage::StoppedAsWindowGone() {
  if (!VxOverScreenGone({indicator_, patchWindow_})) return false;
  QsaSendCommand(this, kVxCmdIndicatorStop, 0);
  HideWindows();
  return true;
}

// No patch is measured while a box or dialog lies in front of the colour
// field: it may cover the patch.
QsaStatus TVxMonitorMeasuringPage::OnTimer(TQsaEvent* event) {
  if (StoppedAsWindowGone()) return kQsaOk;
  if (VxBoxOverScreen(VxWindowAlive(patchWindow_) ? patchWindow_ : nullptr)) return kQsaOk;
  return TVxMonitorWizardPage::OnTimer(event);
}

QsaStatus TVxMonitorMeasuringPage::DoPendingWork() {
  if (!DelayPassed()) return kQsaOk;
  switch (state_) {
    case kVxMeasureStartPrecalibration:
      QsaSendCommand(GetOwnerWindow(), kVxCmdSuspendPolling, 0);
      VxSetPrecalibrationHost(this);
      VxStartPrecalibration();
      state_ = kVxMeasurePrecalibrating;
      return kQsaOk;
    case kVxMeasurePrecalibrating:
      VxVxtune().executeNextStep();
      return kQsaOk;
    case kVxMeasureLoadLinearLut:
      data_->LoadLinearVideoLut();
      state_ = kVxMeasureCalibrationPatches;
      return kQsaOk;
    case kVxMeasureCalibrationPatches:
      return MeasureCalibrationPatch();
    case kVxMeasureOptimise:
      return StoreCalibrationAndOptimise();
    case kVxMeasureShowChartPatch: {
      const QsaStatus status = ShowAndTriggerTestChartPatch();
      if (status != kQsaOk) return WorkFailed(status);
      state_ = kVxMeasureReadChartPatch;
      return kQsaOk;
    }
    case kVxMeasureReadChartPatch:
      return ReadTestChartPatch();
    default:
      return kQsaOk;
  }
}

QsaStatus TVxMonitorMeasuringPage::MeasureCalibrationPatch() {
  TVxCalibratorMeasureRequest request{};
  QsaStatus status = VxCalibrationPatch(patchIndex_, request.rgb);
  if (status == kQsaOk) status = MeasureRequestedColor(&request);
  if (status != kQsaOk) return WorkFailed(status);
  for (int i = 0; i < 3; ++i) calibration_[patchIndex_].value[i] = request.xyz[i];
  ++patchIndex_;
  ++progressValue_;
  if (patchIndex_ >= kVxCalibrationPatchCount) state_ = kVxMeasureOptimise;
  ShowProgress();
  return kQsaOk;
}

// A reading that a box came over is taken again once the box has gone,
// the patch shown anew (the box's loop ran inside the patch's settling, so
// it has gone by the time the reading is taken), until one was taken with
// none: while a box lies over the field no tick measures (OnTimer).
QsaStatus TVxMonitorMeasuringPage::MeasureRequestedColor(TVxCalibratorMeasureRequest* request) {
  for (;;) {
    ShowColour(VxPatchColour(request->rgb));
    HideCursorOverField();
    TTarvikDevice* device = VxGetCurrentDevice(true);
    if (!device) return kQsaOk;
    QsaResetScreenSaverTimer();
    QsaStatus status = device->TriggerMeasurement();
    if (status == kQsaOk) status = device->ReadColor(kQsaSigXYZ, request->xyz);
    if (status != kQsaOk || !CoveredSinceShown() || !VxWindowAlive(patchWindow_) || !IsWindowVisible(patchWindow_->GetHWND()))
      return status;
  }
}

void TVxMonitorMeasuringPage::ShowColour(QsaRGB colour) {
  shownColour_ = colour;
  shownMark_ = QsaWindowsInFrontSoFar();
  if (VxWindowAlive(patchWindow_)) QsaSendCommand(patchWindow_, kVxCmdShowColour, reinterpret_cast<uintptr_t>(&colour));
}

bool TVxMonitorMeasuringPage::CoveredSinceShown() const { return QsaWindowsInFrontSoFar() != shownMark_; }

// The cursor is hidden over the field unless it is near the indicator.
void TVxMonitorMeasuringPage::HideCursorOverField() {
  if (!VxWindowAlive(patchWindow_)) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  if (VxWindowAlive(indicator_)) {
    RECT around{};
    ::GetWindowRect(indicator_->GetHWND(), &around);
    InflateRect(&around, 0, 20);
    if (PtInRect(&around, cursor)) return;
  }
  QsaHideCursor();
}

QsaStatus TVxMonitorMeasuringPage::StoreCalibrationAndOptimise() {
  if (calibratorUI_ || !data_->canSetVideoLut) return kQsaOk;
  QsaDateTime today{};
  QsaGetCurrentDateTime(&today);
  QsaFormatDate(&today, data_->date);
  if (!data_->date[0]) std::strcpy(data_->date, "-/-");
  if (data_->SetCalibrationMeasurements(calibration_) != kQsaOk) {
    StopMeasuring(kBackOnePage);
    QsaSetCursorKind(kQsaCursorArrow);
    QsaBeep(1);
    QsaMessageBox(QsaGetString(kTextBadCalibration), kQsaBoxInformation, nullptr, GetHWND(), 0);
    return kQsaCancelled;
  }
  if (!Projector(data_)) {
    bool measuring = false;
    const QsaStatus status = RunOptimiser(&measuring);
    if (status != kQsaOk) return OptimiserFailed(status, measuring);
  }
  patchIndex_ = 0;
  state_ = kVxMeasureShowChartPatch;
  return kQsaOk;
}

// The user's stop goes back quietly and a saturated sensor is explained as
// on every patch; any other failure says whether a measurement or the
// screen's ramp failed, and what to do, before the wizard goes back.
QsaStatus TVxMonitorMeasuringPage::OptimiserFailed(QsaStatus status, bool measuring) {
  if (status == kQsaSensorSaturated) return WorkFailed(status);
  if (status != kQsaCancelled) {
    EndBusy();
    HideWindows();
    QsaSetCursorKind(kQsaCursorArrow);
    QsaBeep(1);
    const int32_t text = measuring ? kTextOptimiserMeasurementFailed : kTextOptimiserRampFailed;
    QsaMessageBox(QsaGetString(text), kQsaBoxInformation, nullptr, GetHWND(), 0);
  }
  StopMeasuring(kBackOnePage);
  QsaSetCursorKind(kQsaCursorArrow);
  return kQsaCancelled;
}

QsaStatus TVxMonitorMeasuringPage::RunOptimiser(bool* measurementFailed) {
  Calibrator* optimiser = CreateCalibrationOptimizer();
  if (!optimiser) return kQsaOutOfMemory;
  calibratorUI_ = new (std::nothrow) TVxCalibratorUI(this, progressValue_);
  QsaStatus status = calibratorUI_ ? kQsaOk : kQsaOutOfMemory;
  if (status == kQsaOk) {
    // The display's own white is kept as it is, rather than brought to
    // the one reading of it that the calibration patches took.
    const bool native = data_->whitePointSelection == kVxWhiteNative;
    optimiser->SetTargets(native ? nullptr : data_->whiteXYZ, data_->gamma);
    optimiser->SetUserInterface(calibratorUI_);
    optimiser->SetMeasurementData(data_->calibrationXYZ);
    optimiser->SetOption(int32_t(data_->monitorId));
    status = optimiser->Run();
    *measurementFailed = calibratorUI_->MeasurementFailed();
  }
  optimiser->Release();
  delete calibratorUI_;
  calibratorUI_ = nullptr;
  return status;
}

QsaStatus TVxMonitorMeasuringPage::ShowAndTriggerTestChartPatch() {
  const QsaRGB colour = VxChartPatchColour(data_->referenceData, patchIndex_);
  patchKind_ = VxChartPatchKind(colour);
  ShowColour(colour);
  HideCursorOverField();
  TTarvikDevice* device = VxGetCurrentDevice(true);
  return device ? device->TriggerMeasurement() : kQsaOk;
}

QsaStatus TVxMonitorMeasuringPage::ReadTestChartPatch() {
  TTarvikDevice* device = VxGetCurrentDevice(true);
  if (device && !device->PollKey()) return kQsaOk;
  double lab[3] = {};
  QsaStatus status = device ? device->ReadColor(kQsaSigLab, lab) : kQsaOk;
  if (status == kQsaOk && CoveredSinceShown()) {
    state_ = kVxMeasureShowChartPatch;  // shown and read again
    return kQsaOk;
  }
  if (status == kQsaOk && device) status = VxStoreChartReading(data_, patchIndex_, lab, patchKind_);
  if (status != kQsaOk) {
    QsaBeep(3);
    return WorkFailed(status);
  }
  if (patchIndex_ < testChartCount_ - 1) {
    ++patchIndex_;
    ++progressValue_;
    state_ = kVxMeasureShowChartPatch;
    ShowProgress();
    return kQsaOk;
  }
  return FinishChart();
}

QsaStatus TVxMonitorMeasuringPage::FinishChart() {
  QsaBeep(1);
  const auto compute = VxDisplayWindows().computeProfile;
  const QsaStatus status = compute ? compute(data_) : kQsaNotImplemented;
  if (status != kQsaOk) {
    if (status != kQsaCancelled) {
      const std::string folderFailure = VxUnwritableFolderText(*data_);
      const std::string text = folderFailure.empty() ? QsaGetString(kTextProfileFailed) : folderFailure;
      HideWindows();
      QsaMessageBox(text.c_str(), kQsaBoxInformation, nullptr, GetHWND(), 0);
    }
    StopMeasuring(kBackOnePage);
    return kQsaCancelled;
  }
  CloseWindows();
  state_ = kVxMeasureDone;
  EndBusy();
  OnNext();
  return kQsaOk;
}

// States 4, 6 and 7: a saturated sensor is explained and sends the wizard
// back to the instrument step; any other failure is told as the framework
// tells it, in front of the colour field, which stays until the user
// stops.
QsaStatus TVxMonitorMeasuringPage::WorkFailed(QsaStatus status) {
  EndBusy();
  QsaShowCursor();
  if (status != kQsaSensorSaturated) {
    QsaShowError(status, GetHWND());
    return kQsaCancelled;
  }
  ReportSaturation();
  StopTimer();
  return kQsaOk;
}

// The windows over the screen go before the box, so that nothing covers
// it; then back to the instrument step.
void TVxMonitorMeasuringPage::ReportSaturation() {
  HideWindows();
  QsaBeep(1);
  QsaSetCursorKind(kQsaCursorArrow);
  QsaMessageBox(QsaGetString(kTextSaturated), kQsaBoxError, nullptr, GetHWND(), 0);
  StopMeasuring(kToInstrumentStep);
}

void TVxMonitorMeasuringPage::ShowProgress() {
  const auto show = VxDisplayWindows().showProgress;
  if (show && VxWindowAlive(indicator_) && progressTotal_ > 0) show(indicator_, double(progressValue_) / progressTotal_);
}

QsaStatus TVxMonitorMeasuringPage::StopMeasuring(int32_t restart) {
  if (data_->UsesPrecalibration() && VxVxtune().isRunning() && cancelRequested_) {
    VxVxtune().cancelPrecalibration();
    cancelRequested_ = 0;
    return kQsaOk;
  }
  HideWindows();
  if (calibratorUI_) {
    calibratorUI_->Cancel();
    return kQsaOk;
  }
  LeavePrecalibration();
  EndBusy();
  if (restart == kToInstrumentStep)
    QsaSendCommand(GetOwnerWindow(), kVxCmdGoToStep, StepAfterDeviceCheck());
  else if (restart == kToPositioning)
    QsaSendCommand(GetOwnerWindow(), kVxCmdGoToStep, kVxMonitorPositionStep);
  else
    TVxWizardPage::OnBack();
  return kQsaOk;
}

QsaStatus TVxMonitorMeasuringPage::HandleCommand(TQsaEvent* event, int32_t command) {
  const uintptr_t parameter = event ? event->GetParam() : 0;
  switch (command) {
    case kVxCmdIndicatorStop:
      cancelRequested_ = 1;
      stopAsked_ = 1;
      return StopMeasuring(kBackOnePage);
    case kVxCmdConnectionChanged:
      return parameter ? kQsaOk : StopMeasuring(kBackOnePage);
    case kVxCmdCalibratorProgress:
      if (int16_t(parameter) > progressValue_) progressValue_ = int16_t(parameter);
      ShowProgress();
      return kQsaOk;
    case kVxCmdCalibratorMeasure:
      if (StoppedAsWindowGone()) return kQsaCancelled;
      return parameter ? MeasureRequestedColor(reinterpret_cast<TVxCalibratorMeasureRequest*>(parameter))
                       : kQsaBadArgument;
    default:
      return TVxMonitorWizardPage::HandleCommand(event, command);
  }
}

bool TVxMonitorMeasuringPage::ShowPrecalibrationPatch(QsaRGB colour) {
  if (!VxWindowAlive(patchWindow_)) return false;
  ShowColour(colour);
  return true;
}

// Vxtune asks for its patch and its reading one tick after the other: a box
// that came in front between them has the patch shown again first.
void TVxMonitorMeasuringPage::PrepareMeasurement() {
  if (CoveredSinceShown()) ShowColour(shownColour_);
  QsaResetScreenSaverTimer();
}

void TVxMonitorMeasuringPage::PrecalibrationMeasured() {
  if (!VxWindowAlive(indicator_)) return;
  ++progressValue_;
  if (progressValue_ > kVxPrecalibrationWeight) ++progressTotal_;
  ShowProgress();
}

// A run that ended well holds the monitor at its settings until the
// profile is saved (see TVxMonitorWizardData::HoldPrecalibration).
void TVxMonitorMeasuringPage::PrecalibrationFinished(int32_t result) {
  state_ = VxStateAfterPrecalibration(*data_);
  if (result == kVxtuneCompleted) {
    data_->HoldPrecalibration();
    return;
  }
  VxSetPrecalibrationHost(nullptr);
  const std::string notGivenBack = VxNotGivenBackNote();
  if (stopAsked_) {
    StopMeasuring(kBackOnePage);
    if (!notGivenBack.empty()) QsaMessageBox(notGivenBack.c_str(), kQsaBoxInformation, nullptr, GetHWND(), 0);
  } else if (VxPrecalibrationSaturated()) {
    SwitchPrecalibrationOff(notGivenBack);
  } else {
    ReportPrecalibrationStopped(result, notGivenBack);
    StopMeasuring(kBackOnePage);
  }
}

// A run that ended by itself, not at the user's asking, is explained
// before the wizard goes back to the positioning, where Next tries again.
void TVxMonitorMeasuringPage::ReportPrecalibrationStopped(int32_t result, const std::string& notGivenBack) {
  EndBusy();
  HideWindows();
  QsaSetCursorKind(kQsaCursorArrow);
  const int32_t text = result == kVxtuneMeasurementFailed ? kTextPrecalibrationMeasurementFailed
                       : result == kVxtuneMonitorRefused  ? kTextPrecalibrationMonitorRefused
                                                           : kTextPrecalibrationStopped;
  QsaMessageBox(WithNote(text, notGivenBack).c_str(), kQsaBoxInformation, nullptr, GetHWND(), 0);
}

// The run starts at the monitor's brightest, which may saturate a sensor
// that the user's own settings do not: trying it again would fail again.
// A run in which any reading found the sensor saturated (it stops there)
// is told as a saturation, the adjustment is switched off and the wizard
// goes back to the positioning, where Next goes on by hand.  The box says
// the monitor is set back as it was only where all of it is.
void TVxMonitorMeasuringPage::SwitchPrecalibrationOff(const std::string& notGivenBack) {
  EndBusy();
  HideWindows();
  QsaBeep(1);
  QsaSetCursorKind(kQsaCursorArrow);
  const int32_t text = notGivenBack.empty() ? kTextPrecalibrationSaturated : kTextPrecalibrationSaturatedNotBack;
  QsaMessageBox(WithNote(text, notGivenBack).c_str(), kQsaBoxError, nullptr, GetHWND(), 0);
  data_->SetUsePrecalibration(0);
  QsaSendCommand(GetOwnerWindow(), kVxCmdRepublishSteps, 0);
  StopMeasuring(kToPositioning);
}

void TVxMonitorMeasuringPage::OnNext() {
  HideWindows();
  TVxWizardPage::OnNext();
}

// Going back ends the run, which gives the monitor back once its
// pre-calibration has ended: the question leads with that.
bool TVxMonitorMeasuringPage::BackAgreed() {
  const std::string note = data_->LeavingNote(), asked = QsaGetString(kTextBackWhileMeasuring);
  const bool agreed = VxAgreedToDrop((note.empty() ? asked : note + " " + asked).c_str(), GetHWND());
  data_->LeavingAnswered(agreed);
  return agreed;
}

void TVxMonitorMeasuringPage::OnBack() {
  if (IsBusy() && !BackAgreed()) return;
  if (IsBusy()) {
    TTarvikDevice* device = VxGetCurrentDevice(true);
    if (state_ == kVxMeasureReadChartPatch && device && device->PollKey()) {
      double dropped[3];
      device->ReadColor(kQsaSigLab, dropped);
      state_ = kVxMeasureShowChartPatch;
    }
    EndBusy();
  }
  LeavePrecalibration();
  TVxWizardPage::OnBack();
}

void TVxMonitorMeasuringPage::Close() {
  LeavePrecalibration();
  CloseWindows();
  QsaSendCommand(GetOwnerWindow(), kVxCmdResumePolling, 0);
  TVxWizardPage::Close();
}

void TVxMonitorMeasuringPage::HideWindows() {
  VxHideOverScreen(this, {indicator_, patchWindow_});
  QsaShowCursor();
}

// The one way of the windows over the screen (VxCloseOverScreen).
void TVxMonitorMeasuringPage::CloseWindows() {
  TDialog* indicator = indicator_;
  TDialog* field = patchWindow_;
  indicator_ = patchWindow_ = nullptr;
  VxCloseOverScreen(this, {indicator, field});
}
