#include "wizard/core/vx_profiling_page_win32.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "colorlib/measure/meas_data.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "wizard/core/vx_profile_calculation.h"
#include "wizard/core/vx_profile_check.h"
#include "wizard/core/vx_profiling_data.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_wizard.h"

namespace {

enum : int16_t { kProgressItem = 1, kCalculationStatusItem = 2 };
enum : int32_t {
  kTextCalculating = 90852,
  kTextCalculationFailed = 90853,
  kTextMeasureStripAgain = 90854,
  kTextMeasurementFileFailed = 90855,
  kTextMeasureChartAgain = 90856,
  kTextStopCalculation = 90723,
};
constexpr uint32_t kProgressEnd = 65535;
constexpr int32_t kPrinterMeasuringStep = 8, kScannerMeasuringStep = 4, kFirstStep = 2;

void Beep() { QsaBeep(1); }

// The string tables hand out one buffer: every text is copied at once.
std::string Text(int32_t id) { return QsaGetString(id); }

// What a printer's user is told to do when the engine could not compute
// the profile: for a chart measured here, the strip furthest from the
// chart is marked to be measured again (the measuring page comes back on
// it); a loaded measurement file is to be replaced.
std::string PrinterFailureAdvice(TVxProfilingData* data) {
  if (!data->MeasuresChart()) return Text(kTextMeasurementFileFailed);
  const int32_t strip = VxStripFurthestFromReference(*data);
  if (strip < 0) return Text(kTextMeasureChartAgain);
  data->SetColumnMeasured(strip, 0);
  data->SetColumnError(strip, 1);
  char text[512];
  std::snprintf(text, sizeof text, Text(kTextMeasureStripAgain).c_str(), strip + 1);
  return text;
}

}  // namespace

TVxProfilingPage::TVxProfilingPage(TQsaObject* owner, TVxProfilingData* data)
    : TVxWizardPage(owner, kVxProfilingPageTemplate), data_(data) {
  data_->checkFailed = 0;
}

void TVxProfilingPage::SendToMain(int32_t command, uintptr_t parameter) {
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), command, parameter);
}

QsaStatus TVxProfilingPage::InitPage() {
  QsaStatus status = TVxWizardPage::InitPage();
  PlaceItem(kProgressItem, 30, 490, 165, 25);
  PlaceItem(kCalculationStatusItem, 198, 495, 380, 16);
  progress_.Attach(this, kProgressItem);
  progress_.SetMaximum(kProgressEnd);
  status_.Create(this, kCalculationStatusItem, QsaGetString(kTextCalculating), kVxTextLeft, 1, "");
  status_.SetBold(1);
  SetBackgroundImage("ProfilingProgressPage");
  QsaMeasDataSetKeyword(data_->sampleData, "FORMAT", " ");
  QsaMeasDataSetKeyword(data_->referenceData, "FORMAT", " ");
  SendToMain(kVxCmdSuspendPolling, 0);
  BeginBusy();
  UpdateNavigation();
  return status;
}

QsaStatus TVxProfilingPage::HandleCommand(TQsaEvent* event, int32_t command) {
  if (command != kVxCmdConnectionChanged) return TVxWizardPage::HandleCommand(event, command);
  if (event && event->GetParam() == 0) cancelRequested = stayOnCancel = 1;
  return kQsaOk;
}

// Return keeps the calculation going: Yes gives up the profile it makes.
bool TVxProfilingPage::AskToStop() {
  return QsaMessageBox(QsaGetString(kTextStopCalculation), kQsaBoxYesNo, nullptr, GetHWND(), kQsaSecondButtonDefault) !=
         kQsaAnsweredNo;
}

void TVxProfilingPage::OnBack() {
  if (AskToStop()) cancelRequested = 1;
}

// With the run's work at stake the main window has asked already.
bool TVxProfilingPage::AgreesToEndSession() { return !running || data_->UnsavedWork() || AskToStop(); }

int TVxProfilingPage::CanQuit() {
  if (!running) return kVxQuitNow;
  if (!AgreesToEndSession()) return kVxQuitRefused;
  cancelRequested = quitRequested = 1;
  return kVxQuitOnceStopped;
}

int16_t TVxProfilingPage::ProfilingProgress(void* user, float fraction) {
  auto* page = static_cast<TVxProfilingPage*>(user);
  // The engine's stages may start their fraction over: the bar never goes back.
  const uint32_t position = std::max(uint32_t(fraction * kProgressEnd), page->progress_.GetPosition());
  page->progress_.SetPosition(position, false);
  if (page->cancelRequested) return 1;
  page->AddRef();
  QsaFlushMessageQueue();
  page->Release();
  return 0;
}

QsaStatus TVxProfilingPage::CalculateProfile() {
  TVxCalculationHooks hooks;
  hooks.progress = ProfilingProgress;
  hooks.user = this;
  hooks.beep = Beep;
  hooks.parentWindow = GetHWND();
  return VxCalculateProfile(data_, hooks);
}

void TVxProfilingPage::GoBackAfterCancel() {
  if (quitRequested) {
    RequestQuit();
  } else if (!stayOnCancel) {
    if (data_->remeasureRequested && data_->deviceKind == kVxDevicePrinter)
      SendToMain(kVxCmdGoToStep, kPrinterMeasuringStep);
    else if (data_->remeasureRequested && data_->deviceKind == kVxDeviceScanner)
      SendToMain(kVxCmdGoToStep, kScannerMeasuringStep);
    else
      RequestBack();
  }
}

void TVxProfilingPage::GoBackAfterFailure() {
  // Measurements that could not reach the temporary folder are no fault of
  // the chart or the file: the user is told of the folder and goes back.
  const std::string folderFailure = VxUnwritableFolderText(*data_);
  if (!folderFailure.empty()) {
    QsaMessageBox(folderFailure.c_str(), kQsaBoxInformation, nullptr, GetHWND(), 0);
    RequestBack();
    return;
  }
  const std::string advice =
      data_->deviceKind == kVxDevicePrinter ? PrinterFailureAdvice(data_) : Text(kTextCalculationFailed);
  QsaMessageBox(advice.c_str(), kQsaBoxInformation, nullptr, GetHWND(), 0);
  const bool measures = data_->MeasuresChart() != 0;
  if (data_->deviceKind == kVxDevicePrinter)
    SendToMain(kVxCmdGoToStep, measures ? kPrinterMeasuringStep : kFirstStep);
  else if (data_->deviceKind == kVxDeviceScanner)
    SendToMain(kVxCmdGoToStep, measures ? kScannerMeasuringStep : kFirstStep);
  else
    RequestBack();
}

QsaStatus TVxProfilingPage::DoPendingWork() {
  if (running) return kQsaOk;
  running = 1;
  const QsaStatus status = CalculateProfile();
  if (status == kQsaOk) {
    data_->NoteProfileComputed();
    progress_.SetPosition(kProgressEnd, true);
    EndBusy();
    running = 0;
    RequestNext();
    return kQsaOk;
  }
  if (status == kQsaCancelled) {
    EndBusy();
    running = 0;
    GoBackAfterCancel();
  } else {
    GoBackAfterFailure();
    EndBusy();
    running = 0;
  }
  SendToMain(kVxCmdResumePolling, 0);
  return kQsaCancelled;
}

TVxPageStep* VxNewProfilingPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxProfilingPage(owner, data);
}
