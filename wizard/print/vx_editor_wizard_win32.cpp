/*
 * Connects the portable editor wizard to its window pages and to the main wizard. Registration
 * hands over a maker, which builds the wizard with the page factories and the user's preferences
 * when it is called.
 */
#include "wizard/print/vx_editor_wizard_win32.h"

#include <new>

#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/print/vx_editor_adjust_page_win32.h"
#include "wizard/print/vx_editor_direction_page_win32.h"
#include "wizard/print/vx_editor_done_page_win32.h"
#include "wizard/print/vx_editor_load_page_win32.h"
#include "wizard/print/vx_test_image_page_win32.h"

namespace {

// Null when the data is of another kind, so these factories suit only a wizard that holds editor
// data.
TVxEditorWizardData* EditorData(TVxProfilingData* data) { return dynamic_cast<TVxEditorWizardData*>(data); }

TVxPageStep* LoadPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxEditorLoadProfilePage(owner, EditorData(data));
}
TVxPageStep* DirectionPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxEditorChooseDirection(owner, EditorData(data));
}
TVxPageStep* AdjustPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxEditorSetOptionsByPicturesPage(owner, EditorData(data));
}
TVxPageStep* DonePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxEditorProfilingDonePage(owner, EditorData(data));
}

TVxWizard* MakeEditorWizard(TQsaObject* owner, const TVxWizardSelection&) {
  return new (std::nothrow) TVxEditorWizard(owner, VxEditorPageFactories(), VxGetPreferences());
}

}  // namespace

// The order must match the struct's fields: all five share one type, so a swapped pair would still
// compile.
TVxEditorPageFactories VxEditorPageFactories() { return {LoadPage, DirectionPage, VxMakeEditorTestImagePage, AdjustPage, DonePage}; }

void VxRegisterEditorWizard() { VxRegisterWizardKind(kVxEditorWizardType, MakeEditorWizard); }
