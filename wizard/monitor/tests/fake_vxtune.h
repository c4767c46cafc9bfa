#pragma once
// A small in-test pre-calibration library bound in place of "Vxtune.dll":
// every call is logged with its arguments, the answers are set by the test,
// and its worker is a queue of requests that VxtuneExecuteNextStep serves
// one at a time through the registered callbacks.  A cancel clears the
// running flag and leaves the worker one finished request (result 0), as
// the library does; the worker is gone once that request was served.
#include <deque>
#include <string>
#include <vector>

#include "wizard/monitor/vx_vxtune.h"

struct FakeVxtuneRequest {
  int code;  // 1 patch, 4 finished, 5 measure
  int a = 0, b = 0, c = 0;  // patch colour, or the finished result in a
};

struct FakeVxtune {
  int initAnswer = kVxtuneReady;
  bool monitorFound = true;
  int monitorId = 2;
  bool digitallyEnabled = true;
  bool running = false;
  bool workerAlive = false;
  std::string outputFolder;
  std::deque<FakeVxtuneRequest> requests;
  std::vector<std::string> calls;
  std::vector<double> measured;  // Y, x, y of every served measurement
  std::vector<int> measureResults;
  // What the next give-back (a cancel, or the finished request of a run
  // stopped) leaves not set back, told once as getNotGivenBack tells it.
  int notGivenBack = 0;
  std::string notBackControls, notBackPreset;
  // A run held (its finished request reported 1, until a cancel), and what
  // leaving it will not set back as getNotGivenBack foretells it then, as
  // often as asked (the preset's name in notBackPreset).
  bool held = false;
  int foretold = 0;
  VxtuneHostPatch patch = nullptr;
  VxtuneHostFinished finished = nullptr;
  VxtuneHostMeasure measure = nullptr;

  size_t Count(const std::string& prefix) const;
};

// A fresh fake, bound as the library.
FakeVxtune& InstallFakeVxtune();
FakeVxtune& TheFakeVxtune();
