#pragma once
// A host's run of Vxtune's pre-calibration, for tests in which the library
// measures or shows patches on the host's side of the process.
#include <chrono>
#include <thread>
#include <vector>

#include "monitorcontrol/precal/vxtune_exports.h"

namespace host_run {

// Starts a run with start (the last run's worker ends just after its host
// has heard its result) and serves the host's steps with next, as the
// host's timer does, until the run says how it ended (the finished
// callback's results, in finished).  False when the run did not end within
// the limit.
template <typename Start, typename Next>
bool RunUntilFinished(const std::vector<int>& finished, std::chrono::seconds limit, Start start, Next next) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!start()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  while (finished.empty()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (!next()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Serves the host's steps with next while running says the run goes on;
// false when it still ran at the limit.
template <typename Running, typename Next>
bool ServeWhileRunning(std::chrono::seconds limit, Running running, Next next) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (running()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (!next()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The same through the library's exports linked into the test.
inline bool RunUntilFinished(const std::vector<int>& finished, std::chrono::seconds limit) {
  return RunUntilFinished(finished, limit, VxtuneStartPrecalibration, VxtuneExecuteNextStep);
}

}  // namespace host_run
