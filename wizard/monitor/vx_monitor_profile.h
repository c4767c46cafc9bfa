#pragma once
// The display profile of a monitor or projector run, computed by the
// profile engine from the measured test chart of the wizard data, with
// the screen's video card ramp as its 'vcgt' tag, checked against the
// measurements and stamped (kind 2 for a monitor, 1 for a projector).
// The engine handle stays with the data for the final page.
#include <string>
#include <vector>

#include "engine/api/tsmcore.h"
#include "framework/core/status.h"

class TVxMonitorWizardData;

struct VxEngineOption {
  std::string key;
  std::string value;
};

// What the computation needs of its page.
struct TVxMonitorProfileHooks {
  void* parentWindow = nullptr;       // owner of the check's questions
  const char* optionsPath = nullptr;  // null: the options file in the user's data folder
};

// The engine options of the targets and measurements, in the engine's
// order; keys beginning with '.' are the engine's free options.
std::vector<VxEngineOption> VxMonitorProfileOptions(const TVxMonitorWizardData& data);
// Profile size and header version: the LT colorimeter keeps the data's
// size; another monitor takes the program's preferences (and, from ICC
// version 4, the option "ICCProfileVersion" "4.1"); a projector keeps
// the engine's defaults.
void VxSetMonitorProfileFormat(const TVxMonitorWizardData& data, TsmHandle* handle);
// The screen's current ramp as the engine profile's 'vcgt' tag; a screen
// whose ramp cannot be set leaves the profile without 'vcgt'.
QsaStatus VxAddVcgtTag(const TVxMonitorWizardData& data);
// The whole computation: 21002 without engine handle, else the first
// failing status of the files, the engine, the 'vcgt' tag or the check
// (20002 when a question of the check was declined).
QsaStatus VxComputeMonitorProfile(TVxMonitorWizardData* data, const TVxMonitorProfileHooks& hooks);
