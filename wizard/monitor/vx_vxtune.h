#pragma once
// The pre-calibration library "Vxtune.dll", as Vxpilot calls it: bound by
// name once, or, for tests, to any table of the same functions.  While
// nothing is bound every call answers as a library without a session
// would (VxtuneInit 0, every query false or 0, nothing running).
#include <cstdint>

// The host's callbacks; any may be null.
using VxtuneHostPatch = void (*)(int red, int green, int blue);
using VxtuneHostStep = void (*)(int step);
using VxtuneHostProgress = void (*)(int percent);
using VxtuneHostFinished = void (*)(int result);
using VxtuneHostMeasure = int (*)(double* Y, double* x, double* y);

// VxtuneInit's answer when the session is ready; its technology codes.
constexpr int kVxtuneReady = 1;
constexpr int kVxtuneLCD = 1, kVxtuneOtherTechnology = 0;
// The white point of setParameters that keeps the monitor's own white.
constexpr double kVxtuneNativeWhite = 0;
// The results the finished callback reports.
enum : int { kVxtuneStopped = 0, kVxtuneCompleted = 1, kVxtuneMeasurementFailed = 9, kVxtuneMonitorRefused = 10 };
// What a give-back of the monitor could not set back (a sum; getNotGivenBack).
// Where the table is not back, 8 says it was known and the monitor did not
// take it back, 16 that it was not and the monitor did not take the
// identity either; 4 alone, that the monitor has the identity in its place.
enum : int {
  kVxtuneNotBackControls = 1,
  kVxtuneNotBackPreset = 2,
  kVxtuneNotBackTable = 4,
  kVxtuneNotBackTableKnown = 8,
  kVxtuneNotBackTableKept = 16,
};

struct VxtuneEntryPoints {
  int (*init)(int technology, bool hostMeasures, bool reserved);
  void (*setFunctionPointers)(VxtuneHostPatch, VxtuneHostStep, VxtuneHostProgress, VxtuneHostFinished,
                              VxtuneHostMeasure);
  bool (*executeNextStep)();
  bool (*startPrecalibration)();
  bool (*isRunning)();
  int (*cancelPrecalibration)();
  // What the last give-back (a run stopped, or one that ended left) could
  // not set back, once: the names of the controls the monitor did not take
  // back and of the colour preset it had, as its menu names it.
  int (*getNotGivenBack)(char* controls, char* preset, int size);
  bool (*getMonitorIDFromPoint)(int x, int y, int* id);
  bool (*getMonitorDigitallyEnabled)(int id);
  int (*selectMonitor)(int id);
  int (*updateDSDB)(int id);
  bool (*deleteMonitorDSDBFile)(int id);
  void (*setParameters)(double gamma, double whitePointKelvin, int useWhiteLuminance, double whiteLuminance);
  void (*getOutputFilesPath)(char* buffer, int size);
};

// Loads "Vxtune.dll" once and binds its functions by name (nothing to load
// in the native tree); false when the library or a function is missing.
// A table bound with VxBindVxtune stays bound.
bool VxLoadVxtune();
// Binds a table (every function must be given); null unbinds.
void VxBindVxtune(const VxtuneEntryPoints* entryPoints);
bool VxIsVxtuneBound();
// The bound functions, or those of a library without a session.
const VxtuneEntryPoints& VxVxtune();
