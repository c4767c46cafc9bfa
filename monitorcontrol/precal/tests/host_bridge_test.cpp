/*
 * Plays both sides of the bridge: a worker started with std::async posts requests and waits for
 * their answers, while the test's own thread acts as the host and serves them through
 * ExecuteNextHostStep. The host's callbacks log what reaches them, and the tests compare that log,
 * the answers and the request still pending. The bridge's settings outlive a test, so the fixture
 * sets them before each one and puts them back after it.
 */
#include "monitorcontrol/precal/host_bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <thread>
#include <vector>

namespace {

// A flat log: each callback adds its number, then its arguments, so 1, 255, 128, 0, 5 is a patch
// followed by a measurement.
std::vector<int> g_calls;
int g_measureAnswer = 1;
double g_measured[3] = {120, 0.3127, 0.3290};

void Patch(int r, int g, int b) { g_calls.insert(g_calls.end(), {1, r, g, b}); }
void Step(int step) { g_calls.insert(g_calls.end(), {2, step}); }
void Finished(int result) { g_calls.insert(g_calls.end(), {4, result}); }
// The values are written even when the answer is a failure, so a test can see that they go no
// further.
int Measure(double* Y, double* x, double* y) {
  g_calls.push_back(5);
  *Y = g_measured[0];
  *x = g_measured[1];
  *y = g_measured[2];
  return g_measureAnswer;
}

class HostBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_measureAnswer = 1;
    g_measured[0] = 120;
    SetHostCallbacks({Patch, Step, nullptr, Finished, Measure});
    SetHostRunning(true);
    SetHostWaitTimeout(60000);  // a safety net only: the host serves every request
  }
  void TearDown() override {
    SetHostCallbacks({});
    SetHostRunning(false);
    SetHostWaitTimeout(kDefaultHostWaitMilliseconds);
  }
  // The host's timer: serves requests until the worker's task is done.
  template <typename T>
  T Serve(std::future<T> work) {
    while (work.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) ExecuteNextHostStep();
    return work.get();
  }
};

TEST_F(HostBridgeTest, NothingPendingAnswersFalseAndANullCallbackIsClearedAndAnsweredTrue) {
  EXPECT_FALSE(ExecuteNextHostStep());
  EXPECT_EQ(kCallbackNone, PendingHostRequest());
  // The async policy is needed: a deferred task would start only at get(), and the loop below
  // would never see its request.
  auto work = std::async(std::launch::async, [] { return PostStepToHost(3); });
  while (PendingHostRequest() != kCallbackStep) std::this_thread::yield();
  SetHostCallbacks({});  // the host replaced its pointers while the request waits
  EXPECT_TRUE(ExecuteNextHostStep());
  EXPECT_EQ(0, work.get());
  EXPECT_EQ(kCallbackNone, PendingHostRequest());
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(HostBridgeTest, PatchMeasureAndFinishedReachTheHostInOrder) {
  YxyMeasurement m{};
  const uint8_t answer = Serve(std::async(std::launch::async, [&] {
    PostPatchToHost(255, 128, 0);
    return MeasureThroughHost(&m);
  }));
  EXPECT_EQ(1, answer);
  EXPECT_EQ(120, m.Y);
  EXPECT_NEAR(1 - 0.3127 - 0.3290, m.z, 1e-15);
  Serve(std::async(std::launch::async, [] { return PostFinishedToHost(kRunCompleted); }));
  EXPECT_EQ((std::vector<int>{1, 255, 128, 0, 5, 4, 1}), g_calls);
  EXPECT_FALSE(IsHostRunning());
}

TEST_F(HostBridgeTest, FailedOrNonFiniteMeasurementsLeaveTheRecordUnchanged) {
  const struct {
    int answer;
    // 256 is not zero as an int, but its low byte is, and it must count as a failure. NAN and
    // INFINITY come with the answer 1, so only the value can have them refused.
    double Y;
  } cases[] = {{0, 120}, {256, 120}, {1, NAN}, {1, INFINITY}};
  for (const auto& c : cases) {
    g_measureAnswer = c.answer;
    g_measured[0] = c.Y;
    YxyMeasurement m{7, 7, 7, 7};
    EXPECT_EQ(0, Serve(std::async(std::launch::async, [&] { return MeasureThroughHost(&m); }))) << c.answer;
    EXPECT_EQ(7, m.Y);
  }
  SetHostRunning(false);  // cancelled: nothing is posted
  YxyMeasurement m{7, 7, 7, 7};
  EXPECT_EQ(0, MeasureThroughHost(&m));
  EXPECT_EQ(kCallbackNone, PendingHostRequest());
}

TEST_F(HostBridgeTest, AHostThatStopsPollingTimesTheWorkerOut) {
  // Nobody serves requests here, so the call below returns only once these 60 ms have passed. The
  // timeout also withdraws the request and ends the host's running state.
  SetHostWaitTimeout(60);
  YxyMeasurement m{7, 7, 7, 7};
  EXPECT_EQ(0, MeasureThroughHost(&m));
  EXPECT_EQ(kCallbackNone, PendingHostRequest());
  EXPECT_FALSE(IsHostRunning());
  EXPECT_EQ(7, m.Y);
  EXPECT_EQ(-1, PostFinishedToHost(kRunStopped));
  EXPECT_TRUE(g_calls.empty());
}

}  // namespace
