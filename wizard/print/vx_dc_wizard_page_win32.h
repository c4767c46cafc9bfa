#pragma once
// The base of the camera and editor wizard pages: the wizard data as its
// named-value store, and the control helpers that lay a page out in design
// rectangles.
#include <cstdint>
#include <string>

#include "wizard/core/vx_page_control_veneer_win32.h"
#include "wizard/core/vx_profiling_data.h"
#include "wizard/core/vx_wizard_page_win32.h"
#include "wizard/print/vx_advanced_wizard_data.h"


constexpr int16_t kVxDCPageTemplate = 950;

class TVxDCWizardPage : public TVxWizardPageInitControlVeneer<TVxWizardPage> {
 public:
  // The data must be a named-value store; any other data leaves the page
  // without one (GetData() is null).
  TVxDCWizardPage(TVxProfilingData* data, TQsaObject* owner, int16_t dialogId = kVxDCPageTemplate);

  TVxAdvancedWizardData* GetData() const { return data_; }
  // The run's record of the damaged display profile told to the user;
  // null without data.
  std::string* ToldDisplayProfile() const { return run_ ? &run_->toldDamagedDisplayProfile : nullptr; }
  // The named value as a T; null when missing, of another type or when the
  // page has no store.
  template <typename T>
  T* Value(const char* name) const {
    return data_ ? data_->Get<T>(name) : nullptr;
  }

 private:
  TVxProfilingData* run_;
  TVxAdvancedWizardData* data_;
};
