/*
 * Lists the editor's five steps in running order and owns the data behind them. Preferences are
 * read into that data once the steps are listed, and written back from it when the wizard goes.
 */
#include "wizard/print/vx_editor_wizard.h"

TVxEditorWizard::TVxEditorWizard(TQsaObject* owner, const TVxEditorPageFactories& f, QsaPropertyTree* preferences)
    : TVxWizard(owner), data_(new TVxEditorWizardData), preferences_(preferences) {
  // The requirements take the address of the stored flag, not its value, which is still 0 while
  // the steps are listed.
  int32_t* editable = &data_->Int("EditedProfileIsOutputProfile");
  TVxWizardStep step;
  AddStep(Step(&step, f.loadProfile, kVxEditorLoadStep, false, 92010, "EditorLoadProfilePage"));
  AddStep(Step(&step, f.chooseDirection, kVxEditorDirectionStep, false, 92011, "EditorChooseDirectionPage")
              .AddRequirement(editable));
  AddStep(Step(&step, f.testImage, kVxEditorTestImageStep, false, 92012, "EditorLoadTestImagePage")
              .AddRequirement(editable));
  AddStep(Step(&step, f.adjustSettings, kVxEditorAdjustStep, false, 92013, "EditorAdjustSettingsPage")
              .AddRequirement(editable));
  AddStep(Step(&step, f.done, kVxEditorDoneStep, false, 92014, "ProfilingDonePage"));
  VxReadEditorPreferences(preferences_, data_);
}

TVxEditorWizard::~TVxEditorWizard() {
  VxWriteEditorPreferences(preferences_, *data_);
  delete data_;
}
