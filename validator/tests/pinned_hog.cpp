#include "validator/tests/pinned_hog.h"

#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QFile>

#include "validator/tests/managed_screen.h"
#include "validator/xcb_reply.h"

namespace {

// Every thread of the process, those it starts later too.
void Allow(pid_t process, const cpu_set_t& processors) {
  for (const QString& thread : QDir(QString("/proc/%1/task").arg(process)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    sched_setaffinity(pid_t(thread.toLongLong()), sizeof processors, &processors);
}

// The process's parent, from its status line ("pid (name) state ppid ...",
// the name as it may be, parentheses and all).
pid_t Parent(pid_t process) {
  QFile stat(QString("/proc/%1/stat").arg(process));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 1 ? pid_t(fields[1].toLongLong()) : 0;
}

// The X server the test's screen is on, as its own connection to it says
// (the process at its other end, alive while the connection is), where
// the process that started the test started it too; else none.
pid_t PrivateServer() {
  xcb_connection_t* connection = QtXcbConnection();
  ucred peer{};
  socklen_t length = sizeof peer;
  if (!connection || xcb_connection_has_error(connection) ||
      getsockopt(xcb_get_file_descriptor(connection), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid <= 0)
    return 0;
  return Parent(peer.pid) == getppid() ? peer.pid : 0;
}

}  // namespace

PinnedHog::PinnedHog(int hogs) {
  const int processor = sched_getcpu();
  Pin(getpid(), processor);
  if (const pid_t server = PrivateServer()) Pin(server, processor);
  for (int n = 0; n < hogs; ++n) {
    hogs_.push_back(std::make_unique<QProcess>());
    ManagedScreen::EndsWithThisProgram(*hogs_.back());
    hogs_.back()->start("sh", {"-c", "while :; do :; done"});
    if (hogs_.back()->waitForStarted(ManagedScreen::TimeLeft())) Pin(pid_t(hogs_.back()->processId()), processor);
  }
}

// The loops end first; the server only while it is still the test's.
PinnedHog::~PinnedHog() {
  for (const auto& hog : hogs_) {
    hog->kill();
    hog->waitForFinished(ManagedScreen::TimeLeft());
  }
  const pid_t server = PrivateServer();
  for (const Pinned& pinned : pinned_)
    if (pinned.process == getpid() || pinned.process == server) Allow(pinned.process, pinned.before);
}

void PinnedHog::Pin(pid_t process, int processor) {
  Pinned pinned{process, {}};
  if (sched_getaffinity(process, sizeof pinned.before, &pinned.before) != 0) return;
  pinned_.push_back(pinned);
  cpu_set_t only;
  CPU_ZERO(&only);
  CPU_SET(processor, &only);
  Allow(process, only);
}
