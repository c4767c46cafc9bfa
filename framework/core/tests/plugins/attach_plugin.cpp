// A plug-in for the plug-in loading tests: registers a component named
// after its own file, in the category "TestPlugIn"; the component's value
// counts how often the library was attached.
#include <windows.h>

#include "framework/core/components.h"
#include "framework/core/qsa_object.h"

namespace {
char gName[MAX_PATH];
int gAttachCount;
void* AttachCount(const char*) { return &gAttachCount; }
}  // namespace

extern "C" __declspec(dllexport) QsaStatus QsaAttachLibrary(TQsaObject*, ComponentManager* manager, const char*) {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&gAttachCount), &self);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(self, path, sizeof path);
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  lstrcpynA(gName, name, sizeof gName);
  ++gAttachCount;
  return manager->Register(gName, "TestPlugIn", AttachCount);
}
