/*
 * Loads Tsmcore.dll through the Windows loader; each successful open takes a reference that
 * CloseTsmcore gives back.
 */
#include <windows.h>

#include "colorimeter/tests/dll_exports_win32.h"
#include "engine/api/tests/tsmcore_module.h"

void* OpenTsmcore() { return LoadLibraryA("Tsmcore.dll"); }

void* FindTsmcoreExport(void* library, const char* name) {
  return Export<void*>(static_cast<HMODULE>(library), name);
}

void CloseTsmcore(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
