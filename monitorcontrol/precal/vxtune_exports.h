#pragma once
// The library's outside face: undecorated functions on the one session.
// Text buffers get at most size bytes and always end with a zero.
#include "monitorcontrol/precal/host_bridge.h"

#define VXTUNE_EXPORT extern "C"

VXTUNE_EXPORT int VxtuneInit(int technology, bool hostMeasures, bool reserved);
VXTUNE_EXPORT void VxtuneSetFunctionPointers(VxtunePatchCallback patch, VxtuneStepCallback step,
                                             VxtuneProgressCallback progress, VxtuneFinishedCallback finished,
                                             VxtuneMeasureCallback measure);
VXTUNE_EXPORT bool VxtuneExecuteNextStep();
// True when the worker was started; false without a selected monitor or
// while a run is still going.
VXTUNE_EXPORT bool VxtuneStartPrecalibration();
VXTUNE_EXPORT bool VxtuneIsRunning();
// Stops a run that is going.  A run that ended well is held, its settings
// on the monitor, until the host keeps it (VxtuneUpdateDSDB of its
// monitor) or lets it go (another selection); cancelled before, it gives
// the monitor back what it found: controls, colour preset, table, record
// and DSDB file.  A run started on a held one gives back what that one found.
VXTUNE_EXPORT int VxtuneCancelPrecalibration();
// What the last give-back of the monitor (a run that stopped, or one left
// after its end) could not set back, told once, after the run's end: 0
// when it set everything back (or once told); else a sum of 1, controls
// the monitor did not take back (each one's name and the value it had
// before the run, comma-separated, in controls: "Brightness 70, Contrast
// 37"), 2, its colour preset (the name of the one it had, as the
// monitor's menu gives it, in preset) and 4, its own table: unknown, it
// has the identity in its place (4 alone), known, the monitor did not
// take it back (4 + 8), or unknown, and the monitor did not take the
// identity either, so that it keeps the table the run left in it (4 + 16).  Each buffer
// receives at most size bytes.  While a run that ended well is held, it
// answers, as often as asked, what leaving that run will not set back as
// far as is known before: its colour preset where the route cannot put
// the monitor back into it (over USB, any but the user's), and its table
// where it was neither read nor held (4: the identity takes its place).
VXTUNE_EXPORT int VxtuneGetNotGivenBack(char* controls, char* preset, int size);
VXTUNE_EXPORT int VxtuneGetMonitorsCount();
VXTUNE_EXPORT bool VxtuneGetMonitorIDFromPoint(int x, int y, int* id);
VXTUNE_EXPORT void VxtuneGetMonitorName(int id, char* buffer, int size);
VXTUNE_EXPORT bool VxtuneGetMonitorDigitallyEnabled(int id);
VXTUNE_EXPORT int VxtuneGetMonitorDisplayTechnology(int id);
VXTUNE_EXPORT void VxtuneSetMonitorDisplayTechnology(int id, int technology);
VXTUNE_EXPORT int VxtuneSelectMonitor(int id);
VXTUNE_EXPORT void VxtuneGetMonitorDSDBFileName(int id, char* buffer, int size);
VXTUNE_EXPORT int VxtuneUpdateDSDB(int id);
VXTUNE_EXPORT bool VxtuneDeleteMonitorDSDBFile(int id);
VXTUNE_EXPORT bool VxtuneResetMonitorFromDSDB(int id, const char* fileName);
VXTUNE_EXPORT bool VxtuneGetMonitorIDFromDSDBFileName(const char* fileName, int* id);
// The next run's targets.  A whitePointKelvin of 0 (or below) keeps the
// monitor's own white, the one its starting controls show.
VXTUNE_EXPORT void VxtuneSetParameters(double gamma, double whitePointKelvin, int useWhiteLuminance,
                                       double whiteLuminance);
VXTUNE_EXPORT bool VxtuneMeasuringDeviceSupportsCalibration();
VXTUNE_EXPORT bool VxtuneCalibrateMeasuringDevice();
VXTUNE_EXPORT void VxtuneGetOutputFilesPath(char* buffer, int size);
VXTUNE_EXPORT int VxtuneGetMonitorsDisplayAdapterID(int id);
VXTUNE_EXPORT int VxtuneGetDisplayAdaptersCount();
VXTUNE_EXPORT void VxtuneGetDisplayAdapterName(int adapterId, char* buffer, int size);

class CPrecalibrationSession;
// The session behind the exports (for the library's own tests).
CPrecalibrationSession& VxtuneSession();
