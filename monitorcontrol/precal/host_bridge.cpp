/*
 * Hands requests from a calibration worker to its host through a single mailbox. A posting
 * function fills the fields, sets the pending code and sleeps until it is cleared; the host calls
 * ExecuteNextHostStep, which runs the matching callback on the calling thread and then clears the
 * code. There is room for one request, so they must be posted one after another. A time-out clears
 * the running flag, after which patches, progress and measurements return at once until
 * SetHostRunning sets it again.
 */
#include "monitorcontrol/precal/host_bridge.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

struct HostRequestMailbox {
  // The request fields below are not atomic: they are written before this code is set, and results
  // are read after it is cleared.
  std::atomic<int> pending{kCallbackNone};
  uint16_t red = 0, green = 0, blue = 0;
  int step = 0;
  int progress = 0;
  int finished = 0;
  double Y = 0, x = 0, y = 0;
  uint8_t measureResult = 0;
  std::atomic<bool> running{false};
};

HostRequestMailbox g_mailbox;
std::atomic<VxtunePatchCallback> g_patch{nullptr};
std::atomic<VxtuneStepCallback> g_step{nullptr};
std::atomic<VxtuneProgressCallback> g_progress{nullptr};
std::atomic<VxtuneFinishedCallback> g_finished{nullptr};
std::atomic<VxtuneMeasureCallback> g_measure{nullptr};
std::atomic<int> g_waitMilliseconds{kDefaultHostWaitMilliseconds};

constexpr int kPollMilliseconds = 20;

// Sleeps in 20 ms steps until the host has cleared the code; on a
// time-out the request is withdrawn and the run marked as not running.
int PostAndWait(int code) {
  g_mailbox.pending.store(code, std::memory_order_release);
  int waited = 0;
  // Sleeping before the first check makes each request take at least one poll, and the limit
  // rounds up to whole polls: 50 ms gives up after 60.
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    waited += kPollMilliseconds;
    if (g_mailbox.pending.load(std::memory_order_acquire) == kCallbackNone) return 0;
  } while (waited < g_waitMilliseconds.load());
  int expected = code;
  // The host may clear the code just after the last poll; the exchange then fails and the request
  // counts as served.
  if (g_mailbox.pending.compare_exchange_strong(expected, kCallbackNone)) {
    g_mailbox.running.store(false);
    return -1;
  }
  return 0;
}

// The callback is loaded again because it may have changed since posting; a null one is skipped
// and the request still completes.
void Serve(int code) {
  switch (code) {
    case kCallbackPatch:
      if (auto f = g_patch.load()) f(g_mailbox.red, g_mailbox.green, g_mailbox.blue);
      break;
    case kCallbackStep:
      if (auto f = g_step.load()) f(g_mailbox.step);
      break;
    case kCallbackProgress:
      if (auto f = g_progress.load()) f(g_mailbox.progress);
      break;
    case kCallbackFinished:
      if (auto f = g_finished.load()) f(g_mailbox.finished);
      break;
    case kCallbackMeasure:
      if (auto f = g_measure.load()) g_mailbox.measureResult = static_cast<uint8_t>(f(&g_mailbox.Y, &g_mailbox.x, &g_mailbox.y));
      break;
    default:
      break;
  }
}

}  // namespace

void SetHostCallbacks(const HostCallbackTable& table) {
  g_patch = table.patch;
  g_step = table.step;
  g_progress = table.progress;
  g_finished = table.finished;
  g_measure = table.measure;
}

bool ExecuteNextHostStep() {
  const int code = g_mailbox.pending.load(std::memory_order_acquire);
  // Nothing pending: the code is left alone, so that a request the worker
  // posts at this moment is not cleared unserved.
  if (code == kCallbackNone) return false;
  Serve(code);
  // Cleared only after the callback returns, so that the worker finds the measured values in
  // place.
  g_mailbox.pending.store(kCallbackNone, std::memory_order_release);
  return code >= kCallbackPatch && code <= kCallbackMeasure;
}

int PendingHostRequest() { return g_mailbox.pending.load(std::memory_order_acquire); }

bool IsHostRunning() { return g_mailbox.running.load(); }
void SetHostRunning(bool running) { g_mailbox.running.store(running); }
void SetHostWaitTimeout(int milliseconds) { g_waitMilliseconds = milliseconds; }
int HostWaitTimeout() { return g_waitMilliseconds.load(); }

int PostPatchToHost(uint16_t red, uint16_t green, uint16_t blue) {
  if (!g_patch.load() || !IsHostRunning()) return 0;
  g_mailbox.red = red;
  g_mailbox.green = green;
  g_mailbox.blue = blue;
  return PostAndWait(kCallbackPatch);
}

int PostStepToHost(int step) {
  // Unlike patches and progress, a step is posted even when the host is not marked as running.
  if (!g_step.load()) return 0;
  g_mailbox.step = step;
  return PostAndWait(kCallbackStep);
}

int PostProgressToHost(int percent) {
  if (!g_progress.load() || !IsHostRunning()) return 0;
  g_mailbox.progress = percent;
  return PostAndWait(kCallbackProgress);
}

int PostFinishedToHost(int result) {
  int answer = 0;
  if (g_finished.load()) {
    g_mailbox.finished = result;
    answer = PostAndWait(kCallbackFinished);
  }
  // Cleared whether or not the host answered, and only after the wait.
  SetHostRunning(false);
  return answer;
}

uint8_t MeasureThroughHost(YxyMeasurement* measurement) {
  if (!g_measure.load() || !IsHostRunning()) return 0;
  // Reset so that an earlier reading's result cannot pass for this one if no callback runs.
  g_mailbox.measureResult = 0;
  if (PostAndWait(kCallbackMeasure) != 0 || g_mailbox.measureResult == 0) return 0;
  // Checked before the caller's record is written, so a failed reading leaves it unchanged.
  if (!std::isfinite(g_mailbox.Y) || !std::isfinite(g_mailbox.x) || !std::isfinite(g_mailbox.y)) return 0;
  *measurement = YxyMeasurement{g_mailbox.Y, g_mailbox.x, g_mailbox.y, 1 - g_mailbox.x - g_mailbox.y};
  return g_mailbox.measureResult;
}
