/*
 * Loads the library on first need, looks its functions up by ordinal and hands the table to
 * BindEizmonEntryPoints, which judges whether it is complete. A module that passes stays loaded,
 * as the bound pointers lead into it.
 */
#include <windows.h>

#include "monitorcontrol/ddc/eizmon_library.h"

namespace {

HMODULE g_eizmonModule = nullptr;
EizmonEntryPoints g_loadedEizmonEntryPoints{};

template <typename F>
void Bind(HMODULE module, int ordinal, F* function) {
  *function = reinterpret_cast<F>(
      reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

// The ordinals of a loaded library; false when one is missing.
bool BindOrdinals(HMODULE module, EizmonEntryPoints* e) {
  Bind(module, kEizmonCreateMonitorOrdinal, &e->createEizoMonitor);
  Bind(module, kEizmonEnumMonitorsOrdinal, &e->enumEizoMonitors);
  Bind(module, kEizmonGetFixDataOrdinal, &e->getFixData);
  Bind(module, kEizmonGetDataOrdinal, &e->getDataFromMonitor);
  Bind(module, kEizmonSetDataOrdinal, &e->setDataToMonitor);
  Bind(module, kEizmonGetArrayDataOrdinal, &e->getArrayDataFromMonitor);
  Bind(module, kEizmonSetArrayDataOrdinal, &e->setArrayDataToMonitor);
  BindEizmonEntryPoints(e);
  return Eizmon() != nullptr;
}

}  // namespace

void* LoadEizmonLibrary() {
  if (!g_eizmonModule) {
    HMODULE module = LoadLibraryA("eizmon.dll");
    // Entry points bound by someone else stay in force here, whereas an incomplete library clears
    // them.
    if (!module) return nullptr;
    if (!BindOrdinals(module, &g_loadedEizmonEntryPoints)) {
      // The incomplete table was not bound, so Eizmon() gives no pointer into the module being
      // freed.
      FreeLibrary(module);
      return nullptr;
    }
    // Stored only on success, so a failed load is tried again on the next call.
    g_eizmonModule = module;
  }
  // Bound again on every call, in case other entry points were bound meanwhile.
  BindEizmonEntryPoints(&g_loadedEizmonEntryPoints);
  return g_eizmonModule;
}
