#pragma once
// Every wizard of the program, registered, and each one's steps made
// available one at a time, for the tests that walk every page of every
// wizard (Windows tree).
#include <map>
#include <set>

#include "wizard/core/vx_start_page_win32.h"
#include "wizard/core/vx_wizard.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"
#include "wizard/monitor/vx_monitor_wizard_win32.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_dc_wizard_win32.h"
#include "wizard/print/vx_editor_wizard_win32.h"
#include "wizard/print/vx_printer_wizard_win32.h"
#include "wizard/print/vx_scanner_wizard_win32.h"

namespace wizard_test {

// The start page and every wizard it offers, as the program registers them.
inline void RegisterEveryWizard() {
  VxRegisterStartPage();
  VxRegisterMonitorWizards();
  VxRegisterPrinterWizard();
  VxRegisterScannerWizard();
  VxRegisterCameraWizard();
  VxRegisterEditorWizard();
}

// The flags of a wizard that its mode sets: they are left as the start
// page made them.
inline std::set<const int32_t*> ModeFlags(TVxWizard& wizard) {
  TVxProfilingData* data = wizard.GetWizardData();
  if (auto* display = dynamic_cast<TVxMonitorWizardData*>(data)) return {&display->advancedMode, &display->kind};
  if (auto* camera = dynamic_cast<TVxDCWizardData*>(data)) return {&camera->Int("AdvancedMode")};
  return {};
}

// Sets the step's conditions so that it is available, except the mode's
// flags; the old values come back when it goes.  Not available: the mode
// leaves the step out.
class StepConditions {
 public:
  StepConditions(const TVxWizardStep& step, const std::set<const int32_t*>& fixed) {
    for (int i = 0; i < step.requirementCount; ++i) Set(step.requirements[i], 1, fixed);
    for (int i = 0; i < step.skipConditionCount; ++i) Set(step.skipConditions[i], 0, fixed);
    available_ = available_ && step.IsAvailable();
  }
  ~StepConditions() {
    for (auto [flag, value] : saved_) *flag = value;
  }
  bool Available() const { return available_; }

 private:
  void Set(int32_t* flag, int32_t value, const std::set<const int32_t*>& fixed) {
    if (!flag) return;
    if (fixed.count(flag)) {
      available_ = available_ && (value ? *flag != 0 : *flag != 1);
      return;
    }
    saved_.emplace(flag, *flag);
    *flag = value;
  }
  std::map<int32_t*, int32_t> saved_;
  bool available_ = true;
};

}  // namespace wizard_test
