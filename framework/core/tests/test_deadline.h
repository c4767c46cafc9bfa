#pragma once
// The time the running test may still take.  Its ctest entry has a limit
// of its own (cmake/TestFramework.cmake), which the scripts that start the
// test turn into SUITE_TEST_DEADLINE, the second (since 1970) by which the
// test must be done (scripts/wine-env.sh).  A wait for a part of the
// test's set-up, or for a program it started, lasts until then, less what
// the test still does after it, rather than a guess of the machine's
// speed.  Outside a test there is no deadline and the caller's own bound
// holds.
#include <cstdlib>
#include <ctime>

namespace test_deadline {

// Whether the test has a deadline.
inline bool Known() {
  const char* deadline = std::getenv("SUITE_TEST_DEADLINE");
  return deadline && *deadline;
}

// The seconds until the deadline less spare (at least 1); otherwise
// without a deadline.
inline int SecondsLeft(int otherwise, int spare = 0) {
  if (!Known()) return otherwise;
  const long long left = std::atoll(std::getenv("SUITE_TEST_DEADLINE")) - (long long)std::time(nullptr) - spare;
  return left > 1 ? int(left) : 1;
}

}  // namespace test_deadline
