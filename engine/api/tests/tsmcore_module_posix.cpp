#include <dlfcn.h>

// The library stays loaded for the whole run, as it does in a program:
// its process-wide registry lives as long as the process.

#include "engine/api/tests/tsmcore_module.h"

void* OpenTsmcore() { return dlopen(TSMCORE_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE); }

void* FindTsmcoreExport(void* library, const char* name) { return dlsym(library, name); }

void CloseTsmcore(void* library) { dlclose(library); }
