#pragma once
// A busy computer beside a test: processes that keep one processor busy,
// pinned there with the test's own process and the X server of its
// private screen, so that they all take turns on it as on a computer busy
// with other work.  It changes only what it holds: its own process, the
// busy loops it starts and holds until they end, and the X server at the
// other end of the test's own connection to its screen where that is a
// private screen's, started for this run by the process that started the
// test (never a desktop's, nor another run's); each is given back the
// processors it had as the busy loops end, which end with the test
// however it ends.
#include <sched.h>
#include <sys/types.h>

#include <QProcess>
#include <memory>
#include <vector>

class PinnedHog {
 public:
  explicit PinnedHog(int hogs);
  ~PinnedHog();
  PinnedHog(const PinnedHog&) = delete;
  PinnedHog& operator=(const PinnedHog&) = delete;

 private:
  struct Pinned {
    pid_t process;
    cpu_set_t before;
  };
  void Pin(pid_t process, int processor);

  std::vector<Pinned> pinned_;
  std::vector<std::unique_ptr<QProcess>> hogs_;
};
