#pragma once
// A wizard's steps made available one at a time, as the tests that walk
// every page of every wizard need them (Windows tree).
#include <map>
#include <set>

#include "wizard/core/vx_wizard.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"
#include "wizard/print/vx_dc_wizard_data.h"

namespace wizard_test {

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
