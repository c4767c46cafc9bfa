#include "validator/tests/pinned_hog.h"

#include <sched.h>
#include <unistd.h>

#include <QDir>

namespace {

// Every thread of the process, those it starts later too.
void Pin(qint64 process, int processor) {
  cpu_set_t only;
  CPU_ZERO(&only);
  CPU_SET(processor, &only);
  for (const QString& thread : QDir(QString("/proc/%1/task").arg(process)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    sched_setaffinity(pid_t(thread.toLongLong()), sizeof only, &only);
}

}  // namespace

PinnedHog::PinnedHog(qint64 server, int hogs) {
  const int processor = sched_getcpu();
  Pin(getpid(), processor);
  if (server > 0) Pin(server, processor);
  for (int n = 0; n < hogs; ++n) {
    hogs_.push_back(std::make_unique<QProcess>());
    hogs_.back()->start("sh", {"-c", "while :; do :; done"});
    hogs_.back()->waitForStarted(-1);
    Pin(hogs_.back()->processId(), processor);
  }
}

PinnedHog::~PinnedHog() {
  for (const auto& hog : hogs_) {
    hog->kill();
    hog->waitForFinished(-1);
  }
}
