// Library load of Tsmcore.dll: record the module for resource loading and
// register the gamut-mapping methods.
#include <windows.h>

#include "engine/api/engine_resources.h"
#include "engine/api/gamut_registry.h"
#include "outside/virtualmonitor/virtual_card_ramps_win32.h"

// The library keeps its own ramp access: over the simulated devices the
// monitor profile reads the ramp the chart was measured through from the
// virtual monitor's card, as the calling program does.
static SimulatedCardInstallation virtualCard;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    TsmRecordModuleHandle(instance);
    TsmRegisterGamutMappings();
  }
  return TRUE;
}
