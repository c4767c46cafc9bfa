#pragma once
// The monitor and projector wizards in Vxpilot: their page factories and
// their registration as wizard types 3 and 4.
#include "wizard/monitor/vx_display_windows_win32.h"
#include "wizard/monitor/vx_monitor_wizard.h"

// The pages that exist so far; the other steps have none yet.
TVxMonitorPageFactories VxMonitorPageFactories();
// What the current instrument says of itself.
VxInstrumentFacts VxCurrentInstrumentFacts();
// The colour field, indicator and profile computation the positioning and
// measuring pages use (what exists so far).
TVxDisplayWindows VxMonitorDisplayWindows();
// Registers wizard types 3 and 4 and sets the pages' display windows.
void VxRegisterMonitorWizards();
