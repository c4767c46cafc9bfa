#pragma once
// The mailbox between the calibration worker and the host's thread: the
// worker writes one request's values and its code, then waits until the
// host has served it through ExecuteNextHostStep on its own thread.
#include <cstdint>

#include "monitorcontrol/precal/monitor_colorimetry.h"

enum VxtuneCallbackCode : int {
  kCallbackNone = 0,
  kCallbackPatch = 1,
  kCallbackStep = 2,
  kCallbackProgress = 3,
  kCallbackFinished = 4,
  kCallbackMeasure = 5,
};

using VxtunePatchCallback = void (*)(int red, int green, int blue);
using VxtuneStepCallback = void (*)(int step);
using VxtuneProgressCallback = void (*)(int percent);
using VxtuneFinishedCallback = void (*)(int result);
using VxtuneMeasureCallback = int (*)(double* Y, double* x, double* y);

struct HostCallbackTable {
  VxtunePatchCallback patch;
  VxtuneStepCallback step;
  VxtuneProgressCallback progress;
  VxtuneFinishedCallback finished;
  VxtuneMeasureCallback measure;
};

// Finished results: stopped (by the host, or a step that could not reach
// its target), completed, the monitor could not be opened, a reading
// failed, and the monitor did not take what the run sent it (a control,
// the run's table, or keeping its settings: it may no longer answer).
enum : int {
  kRunStopped = 0,
  kRunCompleted = 1,
  kRunMonitorNotOpened = 7,
  kRunMeasurementFailed = 9,
  kRunMonitorRefused = 10,
};

void SetHostCallbacks(const HostCallbackTable& table);
// Serves the pending request on the host's thread: true when one (1..5)
// was pending, also when its callback is null; the code is cleared last.
bool ExecuteNextHostStep();

// The code of the request waiting for the host, 0 when none.
int PendingHostRequest();

bool IsHostRunning();
void SetHostRunning(bool running);

// How long the worker waits for the host to serve one request before it
// gives the request up (a host that stopped polling); milliseconds.
constexpr int kDefaultHostWaitMilliseconds = 180000;
void SetHostWaitTimeout(int milliseconds);
int HostWaitTimeout();

// Worker side.  Each post writes its values and code and waits for the
// host: 0 when served or not posted (its condition failed), -1 when the
// host did not answer in time (the request is withdrawn and running
// cleared).
int PostPatchToHost(uint16_t red, uint16_t green, uint16_t blue);
int PostStepToHost(int step);
int PostProgressToHost(int percent);
// Clears running after the wait, and also when nothing is posted.
int PostFinishedToHost(int result);
// The host's measurement: its result byte (0 without a callback, while not
// running, on a time-out or when the host's values are not finite; the
// record is then unchanged); on success Y, x, y and z = 1 - x - y.
uint8_t MeasureThroughHost(YxyMeasurement* measurement);
