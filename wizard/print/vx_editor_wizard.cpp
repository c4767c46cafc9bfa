#include "wizard/print/vx_editor_wizard.h"

TVxEditorWizard::TVxEditorWizard(TQsaObject* owner, const TVxEditorPageFactories& f, QsaPropertyTree* preferences)
    : TVxWizard(owner), data_(new TVxEditorWizardData), preferences_(preferences) {
  AddEditorStep(f.loadProfile, kVxEditorLoadStep, 92010, "EditorLoadProfilePage", false);
  AddEditorStep(f.chooseDirection, kVxEditorDirectionStep, 92011, "EditorChooseDirectionPage", true);
  AddEditorStep(f.testImage, kVxEditorTestImageStep, 92012, "EditorLoadTestImagePage", true);
  AddEditorStep(f.adjustSettings, kVxEditorAdjustStep, 92013, "EditorAdjustSettingsPage", true);
  AddEditorStep(f.done, kVxEditorDoneStep, 92014, "ProfilingDonePage", false);
  VxReadEditorPreferences(preferences_, data_);
}

TVxEditorWizard::~TVxEditorWizard() {
  VxWriteEditorPreferences(preferences_, *data_);
  delete data_;
}

void TVxEditorWizard::AddEditorStep(TVxWizardPageFactory factory, int32_t number, int32_t title, const char* name,
                                    bool editableOnly) {
  TVxWizardStep step;
  step.Init(this, factory, number, false, title, name, true);
  if (editableOnly) step.AddRequirement(&data_->Int("EditedProfileIsOutputProfile"));
  AddStep(step);
}
