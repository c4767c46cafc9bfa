#pragma once
// The camera wizard in the program: its page factories and its
// registration as wizard type 5 of the main wizard window.
#include "wizard/print/vx_dc_wizard.h"

// The factories of the pages built so far; the camera's own pages are
// added here as they come.
TVxDCPageFactories VxCameraPageFactories();
// Registers the camera wizard as wizard type 5.
void VxRegisterCameraWizard();
