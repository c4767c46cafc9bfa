#pragma once
// A host's run of Vxtune's pre-calibration through the exports, for tests
// in which the library measures on the host's side of the process.
#include <chrono>
#include <thread>
#include <vector>

#include "monitorcontrol/precal/vxtune_exports.h"

namespace host_run {

// Starts a run (the last run's worker ends just after its host has heard
// its result) and serves the host's steps, as the host's timer does, until
// the run says how it ended (the finished callback's results, in
// finished).  False when the run did not end within the limit.
inline bool RunUntilFinished(const std::vector<int>& finished, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!VxtuneStartPrecalibration()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  while (finished.empty()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (!VxtuneExecuteNextStep()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace host_run
