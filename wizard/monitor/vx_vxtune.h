#pragma once
// The display pre-calibration library "Vxtune.dll" as the wizard sees it:
// its exports, loaded by name, in one table that tests fill with fakes.
// While nothing is bound the calls answer as a library that has no
// session and no monitor would.
#include <cstdint>

// The host callbacks of a pre-calibration run, run on the host's thread
// by VxtuneExecuteNextStep.
using VxtunePatchFunction = void (*)(int red, int green, int blue);
using VxtuneStepFunction = void (*)(int step);
using VxtuneProgressFunction = void (*)(int percent);
using VxtuneFinishedFunction = void (*)(int result);
using VxtuneMeasureFunction = int (*)(double* Y, double* x, double* y);

struct VxtuneEntryPoints {
  int (*init)(int technology, bool hostMeasures, bool reserved);
  void (*setFunctionPointers)(VxtunePatchFunction, VxtuneStepFunction, VxtuneProgressFunction,
                              VxtuneFinishedFunction, VxtuneMeasureFunction);
  bool (*executeNextStep)();
  bool (*startPrecalibration)();
  bool (*isRunning)();
  int (*cancelPrecalibration)();
  bool (*getMonitorIDFromPoint)(int x, int y, int* id);
  bool (*getMonitorDigitallyEnabled)(int id);
  int (*selectMonitor)(int id);
  void (*setParameters)(double gamma, double whitePointKelvin, int useWhiteLuminance, double whiteLuminance);
  void (*getOutputFilesPath)(char* buffer, int size);
  int (*updateDSDB)(int id);
  bool (*deleteMonitorDSDBFile)(int id);
};

// Loads "Vxtune.dll" once and binds its exports (nothing to load in the
// native tree); false when the library or one of its exports is missing.
bool VxLoadVxtune();
// Binds the entry points (all must be given, else nothing is bound); null unbinds.
void VxBindVxtune(const VxtuneEntryPoints* entryPoints);
bool VxIsVxtuneBound();
// The bound entry points, or those of a library without session.
const VxtuneEntryPoints& VxVxtune();
