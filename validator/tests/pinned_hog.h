#pragma once
// A busy computer beside a test: a process that keeps one processor busy,
// pinned there with the test's own process and its X server, so that the
// three take turns on it as on a computer busy with other work.
#include <QProcess>

class PinnedHog {
 public:
  // The X server's process; none pins the test alone.
  explicit PinnedHog(qint64 server);
  ~PinnedHog();
  PinnedHog(const PinnedHog&) = delete;
  PinnedHog& operator=(const PinnedHog&) = delete;

 private:
  QProcess hog_;
};
