#pragma once
// The profile editor wizard (wizard type 6): load profile, direction, test
// image, adjustments, done.  The three middle steps need a profile that
// can be edited; any other leads from the load page straight to the done
// page.  The page factories are handed in, so the sequence itself is
// portable.
#include <cstdint>

#include "wizard/core/vx_wizard.h"
#include "wizard/print/vx_editor_wizard_data.h"

struct QsaPropertyTree;

constexpr int32_t kVxEditorWizardType = 6;

// Step numbers.
enum : int32_t {
  kVxEditorLoadStep = 2,
  kVxEditorDirectionStep = 4,
  kVxEditorTestImageStep = 5,
  kVxEditorAdjustStep = 6,
  kVxEditorDoneStep = 10,
};

struct TVxEditorPageFactories {
  TVxWizardPageFactory loadProfile, chooseDirection, testImage, adjustSettings, done;
};

class TVxEditorWizard : public TVxWizard {
 public:
  // Builds the data, the steps, then reads the preferences (may be null).
  TVxEditorWizard(TQsaObject* owner, const TVxEditorPageFactories& factories, QsaPropertyTree* preferences);
  // Writes the preferences, then deletes the data.
  ~TVxEditorWizard() override;

  TVxProfilingData* GetWizardData() override { return data_; }
  TVxEditorWizardData* EditorData() const { return data_; }

 private:
  TVxEditorWizardData* data_;
  QsaPropertyTree* preferences_;
};
