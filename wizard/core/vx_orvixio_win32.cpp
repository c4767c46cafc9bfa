/*
 * Loads OrvixIO.dll, fills one static table of function pointers from it by ordinal and hands that
 * table to VxBindOrvixIO. The module handle is kept after success, so later calls skip the loading
 * and just bind the table again. When the load or the check of the binding fails, the handle stays
 * null and the next call starts over.
 */
#include <windows.h>

#include "wizard/core/vx_orvixio.h"

namespace {

HMODULE g_module = nullptr;
OrvixIOEntryPoints g_loadedEntryPoints{};

// MAKEINTRESOURCEA passes a number in place of a name; an ordinal the library does not export
// leaves a null pointer.
template <typename F>
void Bind(HMODULE module, int ordinal, F* function) {
  *function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

void BindOrdinals(HMODULE module, OrvixIOEntryPoints* e) {
  Bind(module, kOrvixIOCalibrateOrdinal, &e->calibrate);
  Bind(module, kOrvixIOTriggerMeasurementOrdinal, &e->triggerMeasurement);
  Bind(module, kOrvixIOGetSampleCountOrdinal, &e->getSampleCount);
  Bind(module, kOrvixIOGetSpectrumOrdinal, &e->getSpectrum);
  Bind(module, kOrvixIOGetTristimulusOrdinal, &e->getTristimulus);
  Bind(module, kOrvixIOSetOptionOrdinal, &e->setOption);
  Bind(module, kOrvixIOGetOptionOrdinal, &e->getOption);
  Bind(module, kOrvixIOCheckKeyOrdinal, &e->checkKey);
  Bind(module, kOrvixIOCheckDeviceOrdinal, &e->checkDevice);
  Bind(module, kOrvixIOSetKeyCallbackOrdinal, &e->setKeyCallback);
  Bind(module, kOrvixIOGetTablePositionOrdinal, &e->getTablePosition);
  Bind(module, kOrvixIOMoveTableOrdinal, &e->moveTable);
  Bind(module, kOrvixIOParkTableOrdinal, &e->parkTable);
  Bind(module, kOrvixIOScanTableRowOrdinal, &e->scanTableRow);
  Bind(module, kOrvixIOCheckTableOrdinal, &e->checkTable);
}

}  // namespace

bool VxLoadOrvixIO() {
  if (!g_module) {
    HMODULE module = LoadLibraryA("OrvixIO.dll");
    if (!module) return false;
    BindOrdinals(module, &g_loadedEntryPoints);
    VxBindOrvixIO(&g_loadedEntryPoints);
    if (!VxIsOrvixIOBound()) {
      FreeLibrary(module);
      return false;
    }
    // Stored after the check, so a non-null handle means the table was filled and accepted.
    g_module = module;
  }
  // Bound again on every call, in case a test bound other entry points meanwhile.
  VxBindOrvixIO(&g_loadedEntryPoints);
  return true;
}
