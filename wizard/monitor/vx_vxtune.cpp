#include "wizard/monitor/vx_vxtune.h"

namespace {

int NoInit(int, bool, bool) { return 0; }
void NoCallbacks(VxtunePatchFunction, VxtuneStepFunction, VxtuneProgressFunction, VxtuneFinishedFunction,
                 VxtuneMeasureFunction) {}
bool No() { return false; }
int Zero() { return 0; }
bool NoMonitorAtPoint(int, int, int*) { return false; }
bool NoMonitor(int) { return false; }
int NoSelection(int) { return 0; }
void NoParameters(double, double, int, double) {}
void NoFolder(char* buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
}
int NoUpdate(int) { return 0; }

const VxtuneEntryPoints kNoVxtune{NoInit,     NoCallbacks,  No,           No,         No,       Zero,    NoMonitorAtPoint,
                                  NoMonitor,  NoSelection,  NoParameters, NoFolder,   NoUpdate, NoMonitor};

VxtuneEntryPoints g_entryPoints{};
bool g_bound = false;

bool Complete(const VxtuneEntryPoints& e) {
  return e.init && e.setFunctionPointers && e.executeNextStep && e.startPrecalibration && e.isRunning &&
         e.cancelPrecalibration && e.getMonitorIDFromPoint && e.getMonitorDigitallyEnabled && e.selectMonitor &&
         e.setParameters && e.getOutputFilesPath && e.updateDSDB && e.deleteMonitorDSDBFile;
}

}  // namespace

void VxBindVxtune(const VxtuneEntryPoints* entryPoints) {
  g_bound = entryPoints && Complete(*entryPoints);
  g_entryPoints = g_bound ? *entryPoints : VxtuneEntryPoints{};
}

bool VxIsVxtuneBound() { return g_bound; }

const VxtuneEntryPoints& VxVxtune() { return g_bound ? g_entryPoints : kNoVxtune; }
