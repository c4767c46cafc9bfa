// Library load of Tsmcore.dll: record the module for resource loading and
// register the gamut-mapping methods.
#include <windows.h>

#include "engine/api/engine_resources.h"
#include "engine/api/gamut_registry.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    TsmRecordModuleHandle(instance);
    TsmRegisterGamutMappings();
  }
  return TRUE;
}
