/*
 * Keeps one process-wide function table that is either complete or unbound. Binding a null table
 * or one lacking a function clears the former binding, so users need test only the pointer from
 * Eizmon().
 */
#include "monitorcontrol/ddc/eizmon_library.h"

namespace {

EizmonEntryPoints g_entryPoints;
bool g_bound = false;

bool Complete(const EizmonEntryPoints& e) {
  return e.createEizoMonitor && e.enumEizoMonitors && e.getFixData && e.getDataFromMonitor &&
         e.setDataToMonitor && e.getArrayDataFromMonitor && e.setArrayDataToMonitor;
}

}  // namespace

void BindEizmonEntryPoints(const EizmonEntryPoints* entryPoints) {
  g_bound = entryPoints && Complete(*entryPoints);
  g_entryPoints = g_bound ? *entryPoints : EizmonEntryPoints{};
}

const EizmonEntryPoints* Eizmon() { return g_bound ? &g_entryPoints : nullptr; }
