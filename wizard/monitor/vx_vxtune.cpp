/*
 * Holds the table of Vxtune functions that the wizard calls through. Until a complete table is
 * bound, callers get functions that do nothing and answer zero, false or empty text, so they need
 * not test the entries for null.
 */
#include "wizard/monitor/vx_vxtune.h"

namespace {

int NoInit(int, bool, bool) { return 0; }
void NoCallbacks(VxtuneHostPatch, VxtuneHostStep, VxtuneHostProgress, VxtuneHostFinished, VxtuneHostMeasure) {}
bool No() { return false; }
int Zero() { return 0; }
bool NoMonitorAt(int, int, int*) { return false; }
bool NoMonitor(int) { return false; }
int NoStatus(int) { return 0; }
void NoParameters(double, double, int, double) {}
void NoPath(char* buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
}
int NothingNotGivenBack(char* controls, char* preset, int size) {
  NoPath(controls, size);
  NoPath(preset, size);
  return 0;
}

// Filled by position, so the order must follow the struct's fields; some entries share a
// signature, and a swap between those would compile unnoticed.
const VxtuneEntryPoints kNoLibrary{NoInit,      NoCallbacks, No,       No,        No,           Zero,
                                   NothingNotGivenBack, NoMonitorAt, NoMonitor, NoStatus, NoStatus, NoMonitor,
                                   NoParameters, NoPath};

VxtuneEntryPoints g_vxtuneEntryPoints{};
bool g_vxtuneBound = false;

bool Complete(const VxtuneEntryPoints& e) {
  return e.init && e.setFunctionPointers && e.executeNextStep && e.startPrecalibration && e.isRunning &&
         e.cancelPrecalibration && e.getNotGivenBack && e.getMonitorIDFromPoint && e.getMonitorDigitallyEnabled && e.selectMonitor &&
         e.updateDSDB && e.deleteMonitorDSDBFile && e.setParameters && e.getOutputFilesPath;
}

}  // namespace

// All or nothing: a null table or one missing entry also clears the table bound before, and
// kNoLibrary answers again.
void VxBindVxtune(const VxtuneEntryPoints* entryPoints) {
  g_vxtuneBound = entryPoints && Complete(*entryPoints);
  g_vxtuneEntryPoints = g_vxtuneBound ? *entryPoints : VxtuneEntryPoints{};
}

bool VxIsVxtuneBound() { return g_vxtuneBound; }

// Chosen anew at each call; a reference kept from a bound table would see null entries after an
// unbinding.
const VxtuneEntryPoints& VxVxtune() { return g_vxtuneBound ? g_vxtuneEntryPoints : kNoLibrary; }
