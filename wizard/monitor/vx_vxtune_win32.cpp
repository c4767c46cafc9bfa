#include <windows.h>

#include "wizard/monitor/vx_vxtune.h"

namespace {

HMODULE g_module = nullptr;
VxtuneEntryPoints g_entryPoints{};

template <typename F>
void Bind(HMODULE module, const char* name, F* function) {
  *function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

void BindExports(HMODULE module, VxtuneEntryPoints* e) {
  Bind(module, "VxtuneInit", &e->init);
  Bind(module, "VxtuneSetFunctionPointers", &e->setFunctionPointers);
  Bind(module, "VxtuneExecuteNextStep", &e->executeNextStep);
  Bind(module, "VxtuneStartPrecalibration", &e->startPrecalibration);
  Bind(module, "VxtuneIsRunning", &e->isRunning);
  Bind(module, "VxtuneCancelPrecalibration", &e->cancelPrecalibration);
  Bind(module, "VxtuneGetMonitorIDFromPoint", &e->getMonitorIDFromPoint);
  Bind(module, "VxtuneGetMonitorDigitallyEnabled", &e->getMonitorDigitallyEnabled);
  Bind(module, "VxtuneSelectMonitor", &e->selectMonitor);
  Bind(module, "VxtuneSetParameters", &e->setParameters);
  Bind(module, "VxtuneGetOutputFilesPath", &e->getOutputFilesPath);
  Bind(module, "VxtuneUpdateDSDB", &e->updateDSDB);
  Bind(module, "VxtuneDeleteMonitorDSDBFile", &e->deleteMonitorDSDBFile);
}

}  // namespace

bool VxLoadVxtune() {
  if (!g_module) {
    HMODULE module = LoadLibraryA("Vxtune.dll");
    if (!module) return false;
    BindExports(module, &g_entryPoints);
    VxBindVxtune(&g_entryPoints);
    if (!VxIsVxtuneBound()) {
      FreeLibrary(module);
      return false;
    }
    g_module = module;
  }
  // Bound again on every call, in case a test bound other entry points meanwhile.
  VxBindVxtune(&g_entryPoints);
  return true;
}
