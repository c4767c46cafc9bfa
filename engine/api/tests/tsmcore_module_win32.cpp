#include <windows.h>

#include "engine/api/tests/tsmcore_module.h"

void* OpenTsmcore() { return LoadLibraryA("Tsmcore.dll"); }

void* FindTsmcoreExport(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseTsmcore(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
