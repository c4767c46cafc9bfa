#include <windows.h>

#include "monitorcontrol/ddc/eizmon_library.h"

namespace {

HMODULE g_module = nullptr;

template <typename F>
void Bind(HMODULE module, int ordinal, F* function) {
  *function = reinterpret_cast<F>(
      reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

}  // namespace

void* LoadEizmonLibrary() {
  if (g_module) return g_module;
  HMODULE module = LoadLibraryA("eizmon.dll");
  if (!module) return nullptr;
  EizmonEntryPoints e{};
  Bind(module, kEizmonCreateMonitorOrdinal, &e.createEizoMonitor);
  Bind(module, kEizmonEnumMonitorsOrdinal, &e.enumEizoMonitors);
  Bind(module, kEizmonGetFixDataOrdinal, &e.getFixData);
  Bind(module, kEizmonGetDataOrdinal, &e.getDataFromMonitor);
  Bind(module, kEizmonSetDataOrdinal, &e.setDataToMonitor);
  Bind(module, kEizmonGetArrayDataOrdinal, &e.getArrayDataFromMonitor);
  Bind(module, kEizmonSetArrayDataOrdinal, &e.setArrayDataToMonitor);
  BindEizmonEntryPoints(&e);
  if (!Eizmon()) {
    FreeLibrary(module);
    return nullptr;
  }
  g_module = module;
  return g_module;
}
