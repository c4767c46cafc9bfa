/*
 * Provides two camera wizard pages: one crops the chart picture and then has the chart checks run,
 * the other pages through the messages they left. The pages share no members and meet only in the
 * camera wizard data, where the second reads the report and the level that decides whether the
 * wizard may go on. The checks therefore have to run before the comparison page has a result to
 * show.
 */
#include "wizard/print/vx_dc_chart_pages_win32.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <string>

#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_wizard.h"
#include "wizard/print/vx_dc_wizard_data.h"

namespace {

constexpr int32_t kTextGoOnDespiteChecks = 91070, kTextChecksPassed = 91071;
constexpr const char* kPlaceholder = "UnknownTestChart";

}  // namespace

// ---- Cropping ----

TVxDCCroppingPage::TVxDCCroppingPage(TVxProfilingData* data, TQsaObject* owner, QsaPropertyTree* preferences)
    : TVxScannerCroppingPage(owner, data, VxCurrentScannerFolders(), preferences) {}

void TVxDCCroppingPage::AfterCrop() {
  TVxDCWizardData* camera = VxCameraData(data_);
  if (!camera) return;
  // The checks come before the command, so that a window handling it already finds their new
  // result.
  camera->RunChartChecks(Preferences());
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdRepublishSteps, 0);
}

// ---- Comparison ----

TVxDCCompareAnalyzeChartPage::TVxDCCompareAnalyzeChartPage(TVxProfilingData* data, TQsaObject* owner)
    : TVxDCWizardPage(data, owner), camera_(VxCameraData(data)) {}

// Without camera data the page behaves as in easy mode.
bool TVxDCCompareAnalyzeChartPage::Advanced() const { return camera_ && camera_->Int("AdvancedMode") == 1; }

QsaStatus TVxDCCompareAnalyzeChartPage::InitPage() {
  const QsaStatus status = TVxDCWizardPage::InitPage();
  if (status) return status;
  int16_t item = 0;
  AddItem(&item, 32, 135, 265, 192);
  // The item number must be used before the next AddItem call, which overwrites the same variable.
  reference_.Create(this, item, camera_ ? camera_->referenceData : nullptr, kPlaceholder);
  AddItem(&item, 357, 135, 265, 192);
  sample_.Create(this, item, camera_ ? camera_->sampleData : nullptr, kPlaceholder);
  AddControl(counter_, {482, 291, 13, 69}, "Error 1/4", 36);  // beside the previous button
  previousItem_ = AddPictureButton(previous_, {482, 264, 13, 26}, "ButtonDCCompareLeft", "", 0);
  nextItem_ = AddPictureButton(next_, {482, 360, 13, 26}, "ButtonDCCompareRight", "", 0);
  AddControl(message_, {500, 49, 110, 500}, "", 201);
  counter_.SetTextColor(kQsaWhite);
  message_.SetTextColor(kQsaWhite);
  // Both modes show what the checks found: in easy mode a fault that
  // stops the wizard would otherwise leave Next disabled without a reason.
  background_ = Advanced() ? "DCCompareAnalyzeChartPage" : "DCCompareChartPage";
  SetBackgroundImage(background_.c_str());
  Refresh();
  UpdateNavigation();
  return kQsaOk;
}

void TVxDCCompareAnalyzeChartPage::Refresh() {
  const int32_t n = camera_ ? camera_->Report().count : 0;
  if (n <= 0) {  // nothing to page through: no arrows
    previous_.SetVisible(0);
    next_.SetVisible(0);
    counter_.SetText("", 1);
    // An empty report alone does not mean success: if the level is not kQsaOk, the message stays
    // blank.
    const bool passed = camera_ && camera_->Short("CheckErrorLevel") == kQsaOk;
    message_.SetText(passed ? QsaGetString(kTextChecksPassed) : "", 1);
    return;
  }
  // Brings the index back into range after a click or when the report has become shorter: 3 with
  // two entries becomes 1. Here n is at least 1, so n - 1 is a valid index.
  shown_ = std::min(std::max(shown_, 0), n - 1);
  previous_.SetEnabled(shown_ != 0);
  next_.SetEnabled(shown_ + 1 != n);
  const DCCheckReport::Entry& entry = camera_->Report().entries[shown_];
  message_.SetText((std::string(entry.title) + "\n" + entry.text).c_str(), 1);
  counter_.SetText((std::to_string(shown_ + 1) + "/" + std::to_string(n)).c_str(), 1);
}

QsaStatus TVxDCCompareAnalyzeChartPage::OnItemClicked(int16_t item) {
  if (item == previousItem_ || item == nextItem_) {
    // The new index is not tested here, because Refresh limits it before using it.
    shown_ += item == nextItem_ ? 1 : -1;
    Refresh();
    return kQsaOk;
  }
  return TVxDCWizardPage::OnItemClicked(item);
}

int TVxDCCompareAnalyzeChartPage::CanGoNext() {
  // Without camera data the level is an error, which keeps Next disabled. A level of kQsaCancelled
  // means failed checks that the user may pass over.
  const int32_t level = camera_ ? camera_->Short("CheckErrorLevel") : int32_t(kQsaNoConversion);
  return level == kQsaOk || level == kQsaCancelled;
}

void TVxDCCompareAnalyzeChartPage::OnNext() {
  // Also guarantees that camera_ is not null for the lines below, since CanGoNext is false without
  // it.
  if (!CanGoNext()) return;
  // Only advanced mode asks before going on with failed checks; any answer other than kQsaOk stays
  // on the page.
  if (Advanced() && camera_->Short("CheckErrorLevel") == kQsaCancelled &&
      QsaMessageBox(QsaGetString(kTextGoOnDespiteChecks), kQsaBoxYesNo, nullptr, GetHWND(), 1) != kQsaOk)
    return;
  TVxDCWizardPage::OnNext();
}

// ---- Factories ----

TVxPageStep* VxMakeCameraCroppingPage(TVxProfilingData* data, TQsaObject* owner) {
  // Gives null instead of throwing when memory runs out, so the caller has to be ready for a null
  // step.
  return new (std::nothrow) TVxDCCroppingPage(data, owner, VxGetPreferences());
}
TVxPageStep* VxMakeChartComparisonPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxDCCompareAnalyzeChartPage(data, owner);
}
