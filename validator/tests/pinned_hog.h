#pragma once
// A busy computer beside a test: processes that keep one processor busy,
// pinned there with the test's own process and its X server, so that they
// all take turns on it as on a computer busy with other work.
#include <QProcess>
#include <memory>
#include <vector>

class PinnedHog {
 public:
  // The X server's process; none pins the test alone.
  PinnedHog(qint64 server, int hogs);
  ~PinnedHog();
  PinnedHog(const PinnedHog&) = delete;
  PinnedHog& operator=(const PinnedHog&) = delete;

 private:
  std::vector<std::unique_ptr<QProcess>> hogs_;
};
