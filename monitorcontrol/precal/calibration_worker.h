#pragma once
// The calibration run on its worker thread: starting controls, the white,
// black and luminance loop, the grey-scale characterisation and LUT
// correction, saving the monitor's record and the result to the host.
#include "monitorcontrol/precal/calibration_process.h"

constexpr double kBlackToWhiteRatio = 0.00333;
constexpr double kBlackTolerance = 0.2;
constexpr double kWhiteTolerance = 0.007;
constexpr double kLuminanceOffset = 10.0;
// A run succeeds only when the white it leaves is at least this many times
// its black and, where the gains set it, within this distance in x, y of
// the target white.
constexpr double kLitContrast = 10.0;
constexpr double kWhiteReachedDistance = 0.02;
constexpr int kRecordLengthStamp = 34488;

// Starts RunCalibration on a new thread; false (nothing started) while a
// run of this library is still going.
bool StartWorker(CCalibrationProcess* process);
// Waits for the last started worker to end.
void JoinWorker();
bool IsWorkerActive();

// The whole run; the finished result goes to the process's callback.
// Returns the thread's exit code: 0 success or monitor not opened, 1 stop.
int RunCalibration(CCalibrationProcess* process);
bool StartUp(CCalibrationProcess* process, bool* monitorOpened);
// The grey-scale characterisation and the table it gives, kept in the
// monitor's record; false when the run must stop.
bool NonDigitalStep(CCalibrationProcess* process);
// False when a stop is asked for; otherwise the run has succeeded: the
// monitor takes the run's table, and its settings and record are saved.
bool FinishRun(CCalibrationProcess* process);
// Measures every patch of the state block; a failed measurement stops the
// run with the failed-measurement mark.
int MeasurePatchList(CCalibrationProcess* process);
// A run that ended well and that its host leaves before keeping it: the
// monitor gets back what the run found (controls, preset, table, record
// and DSDB file) and the run's report says so.  False when no run is held.
bool GiveHeldRunBack(CCalibrationProcess* process);
