/*
 * Finds each library function by its exported name, fills a table with the addresses and hands the
 * table to VxBindVxtune. The module handle and the table are statics of VxLoadVxtune, so the bound
 * pointers stay valid after it returns. A call made after an unbind binds the same table again
 * without loading the library twice.
 */
#include <windows.h>

#include "wizard/monitor/vx_vxtune.h"

namespace {

// GetProcAddress returns null for a name the library does not export, so a missing function shows
// up as a null entry.
template <typename F>
void Bind(HMODULE module, const char* name, F* function) {
  *function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

VxtuneEntryPoints BindNames(HMODULE module) {
  VxtuneEntryPoints e{};
  Bind(module, "VxtuneInit", &e.init);
  Bind(module, "VxtuneSetFunctionPointers", &e.setFunctionPointers);
  Bind(module, "VxtuneExecuteNextStep", &e.executeNextStep);
  Bind(module, "VxtuneStartPrecalibration", &e.startPrecalibration);
  Bind(module, "VxtuneIsRunning", &e.isRunning);
  Bind(module, "VxtuneCancelPrecalibration", &e.cancelPrecalibration);
  Bind(module, "VxtuneGetNotGivenBack", &e.getNotGivenBack);
  Bind(module, "VxtuneGetMonitorIDFromPoint", &e.getMonitorIDFromPoint);
  Bind(module, "VxtuneGetMonitorDigitallyEnabled", &e.getMonitorDigitallyEnabled);
  Bind(module, "VxtuneSelectMonitor", &e.selectMonitor);
  Bind(module, "VxtuneUpdateDSDB", &e.updateDSDB);
  Bind(module, "VxtuneDeleteMonitorDSDBFile", &e.deleteMonitorDSDBFile);
  Bind(module, "VxtuneSetParameters", &e.setParameters);
  Bind(module, "VxtuneGetOutputFilesPath", &e.getOutputFilesPath);
  return e;
}

}  // namespace

bool VxLoadVxtune() {
  if (VxIsVxtuneBound()) return true;
  static HMODULE module = nullptr;
  static VxtuneEntryPoints entryPoints{};
  // The handle is kept only once loading has succeeded, so a failed load is tried again at the
  // next call.
  if (!module) {
    HMODULE loaded = LoadLibraryA("Vxtune.dll");
    if (!loaded) return false;
    entryPoints = BindNames(loaded);
    module = loaded;
  }
  VxBindVxtune(&entryPoints);
  return VxIsVxtuneBound();
}
