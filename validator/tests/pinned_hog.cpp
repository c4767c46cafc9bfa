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

PinnedHog::PinnedHog(qint64 server) {
  const int processor = sched_getcpu();
  Pin(getpid(), processor);
  if (server > 0) Pin(server, processor);
  hog_.start("sh", {"-c", "while :; do :; done"});
  hog_.waitForStarted(-1);
  Pin(hog_.processId(), processor);
}

PinnedHog::~PinnedHog() {
  hog_.kill();
  hog_.waitForFinished(-1);
}
