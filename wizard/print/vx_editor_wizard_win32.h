#pragma once
// The editor wizard in the program: its page factories and its
// registration as wizard type 6 of the main wizard window.
#include "wizard/print/vx_editor_wizard.h"

// The factories of the pages built so far (the adjustment step has none
// yet).
TVxEditorPageFactories VxEditorPageFactories();
// Registers the editor as wizard type 6.
void VxRegisterEditorWizard();
