/*
 * Inflicts faults on a history database for the tests: a lock held by another process, a full or
 * read-only folder, pages of noise, and a read that fails as on a broken disk. The lock and the
 * page numbers come from the sqlite3 shell. HistoryHolder, HistoryPlace and FailedRead undo their
 * fault when destroyed. FailedRead shares the process-wide state in Disk() with the read it puts
 * under SQLite, so one may exist at a time. The last functions report the process's own memory and
 * reading.
 */
#include "validator/tests/history_faults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "framework/platform/tests/file_size_limit.h"
#include "framework/platform/tests/unchangeable_file.h"

namespace {

// The answer of the sqlite3 shell to one statement.
std::string Ask(const std::string& database, const std::string& statement) {
  // A shell that does not start or answer gives an empty string, on which the std::stol of the
  // callers throws.
  QProcess shell;
  shell.start("sqlite3", {QString::fromStdString(database), QString::fromStdString(statement)});
  shell.waitForFinished(30000);
  return shell.readAllStandardOutput().trimmed().toStdString();
}

}  // namespace

HistoryHolder::HistoryHolder(const std::string& database, const char* kind, int releaseAfterSeconds) {
  // With -bail the shell stops at the first error, so a BEGIN that is refused is not followed by
  // "held".
  shell_.start("sqlite3", {"-bail", QString::fromStdString(database)});
  if (!shell_.waitForStarted(30000)) {
    ADD_FAILURE() << "no sqlite3 shell";
    return;
  }
  QByteArray script = QByteArray("BEGIN ") + kind + ";\nSELECT 'held';\n";
  // The shell reads no further input while it sleeps, so the transaction stays open that long.
  // Otherwise it lasts until Release.
  if (releaseAfterSeconds > 0) script += ".shell sleep " + QByteArray::number(releaseAfterSeconds) + "\nROLLBACK;\n";
  shell_.write(script);
  // The answer may come in pieces. The loop also ends when the shell exits or says nothing for 30
  // s.
  QByteArray said;
  while (!said.contains("held") && shell_.waitForReadyRead(30000)) said += shell_.readAllStandardOutput();
  holding_ = said.contains("held");
  if (!holding_) ADD_FAILURE() << "the shell took no lock: " << shell_.readAllStandardError().toStdString();
}

HistoryHolder::~HistoryHolder() { Release(); }

void HistoryHolder::Release() {
  if (shell_.state() == QProcess::NotRunning) return;
  // A shell still asleep reads this only when it wakes, so the wait below can last until then.
  shell_.write("ROLLBACK;\n.quit\n");
  shell_.closeWriteChannel();
  shell_.waitForFinished(30000);
  holding_ = false;
}

HistoryPlace::HistoryPlace(const QString& folder) : folder_(folder) {
  QDir().mkpath(folder);
  // Mounting takes root. Without it mounted_ stays false, and Fill and MakeFolderReadOnly use
  // their other means.
  mounted_ = geteuid() == 0 &&
             mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m") == 0;
}

HistoryPlace::~HistoryPlace() {
  // Restore comes first: the filler cannot be removed from a read-only file system. MNT_DETACH
  // then unmounts even if a file there is still open.
  Restore();
  Unfill();
  if (mounted_) umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

void HistoryPlace::Fill() {
  if (!mounted_) {
    limit_ = std::make_unique<FileSizeLimit>(0);
    return;
  }
  QFile filler(QDir(folder_).filePath(".filler"));
  if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
  const QByteArray block(4096, 'f');
  // Unbuffered, each block reaches the file system at once, and the first short write means that
  // it is full: after at most 1024 blocks of 4096 bytes in the 4 MB.
  while (filler.write(block) == block.size()) {
  }
}

void HistoryPlace::Unfill() {
  limit_.reset();
  QFile::remove(QDir(folder_).filePath(".filler"));
}

// Root writes whatever the permission bits say: the immutable flag binds
// root too.
void HistoryPlace::MakeReadOnly(const QString& path) {
  if (geteuid() == 0) {
    unchangeable_.push_back(std::make_unique<UnchangeableFile>(QFile::encodeName(path).toStdString()));
    // Not every file system offers the flag, so its effect is checked.
    if (QFileInfo(path).isWritable()) ADD_FAILURE() << "cannot make " << path.toStdString() << " immutable";
    return;
  }
  readOnly_.push_back(path);
  QFile::setPermissions(path, QFile::permissions(path) & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup |
                                                            QFile::WriteOther));
}

void HistoryPlace::MakeFolderReadOnly() {
  // The remount is refused while a file there is open for writing; the folder itself is then made
  // read-only.
  remounted_ =
      mounted_ && mount(nullptr, QFile::encodeName(folder_).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  if (!remounted_) MakeReadOnly(folder_);
}

void HistoryPlace::Restore() {
  // Goes before the rest, as neither flags nor permissions can be changed on a read-only mount.
  if (remounted_) mount(nullptr, QFile::encodeName(folder_).constData(), nullptr, MS_REMOUNT, nullptr);
  remounted_ = false;
  unchangeable_.clear();
  for (const QString& path : readOnly_)
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::WriteUser);
  readOnly_.clear();
}

long PageOf(const std::string& database, const std::string& table) {
  return std::stol(Ask(database, "SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'"));
}

long PageCount(const std::string& database) { return std::stol(Ask(database, "PRAGMA page_count")); }

void DamagePages(const std::string& database, long first, long last) {
  const long size = std::stol(Ask(database, "PRAGMA page_size"));
  // Page 1 holds the database header and the root of the schema; with it damaged, SQLite would not
  // get as far as the tables.
  ASSERT_GT(first, 1);
  // A fixed seed, so that each run writes the same noise.
  std::mt19937 random(7);
  QByteArray noise(int(size), '\0');
  QFile file(QString::fromStdString(database));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  for (long page = first; page <= last; ++page) {
    for (char& byte : noise) byte = char(random());
    // SQLite numbers pages from 1: with 4096 bytes a page, page 3 begins at byte 8192.
    file.seek((page - 1) * size);
    ASSERT_EQ(file.write(noise), noise.size());
  }
}

void DamagePageOf(const std::string& database, const std::string& table) {
  // The root page leads to the table's other pages, which stay as they were.
  const long page = PageOf(database, table);
  DamagePages(database, page, page);
}

namespace {

// The reads of the history and the one of them that fails, under SQLite's
// own file layer: its system call answers EIO as a failing disk's does,
// and SQLite makes of that what it makes of a real disk's error.
struct DiskReads {
  sqlite3_vfs* unix = nullptr;
  sqlite3_syscall_ptr system = nullptr;  // the C library's pread64
  dev_t device = 0;
  ino_t inode = 0;
  std::atomic<int> reads{0};
  std::atomic<int> failing{0};  // the read (from 1) that fails; 0: none
  std::atomic<bool> failed{false};
};

DiskReads& Disk() {
  // The replaced system call has no parameter for a context, so its state has to be reachable from
  // a plain function.
  static DiskReads disk;
  return disk;
}

using Pread = ssize_t (*)(int, void*, size_t, off_t);

bool OfTheHistory(int descriptor) {
  struct stat file {};
  // Device and inode tell the history from other files SQLite reads, such as a journal, whatever
  // path opened it.
  return fstat(descriptor, &file) == 0 && file.st_dev == Disk().device && file.st_ino == Disk().inode;
}

ssize_t ReadOfTheDisk(int descriptor, void* buffer, size_t count, off_t offset) {
  DiskReads& disk = Disk();
  // Other files are not counted, as the increment comes second. With failing at 3, reads 1 and 2
  // pass, the third gets EIO and the fourth passes again; 0 matches none, as the count starts at
  // 1.
  if (OfTheHistory(descriptor) && ++disk.reads == disk.failing) {
    disk.failed = true;
    errno = EIO;
    return -1;
  }
  return reinterpret_cast<Pread>(disk.system)(descriptor, buffer, count, offset);
}

}  // namespace

FailedRead::FailedRead(const std::string& database, int read) {
  DiskReads& disk = Disk();
  struct stat file {};
  if (stat(database.c_str(), &file) != 0) ADD_FAILURE() << "no history " << database;
  disk.device = file.st_dev;
  disk.inode = file.st_ino;
  disk.reads = 0;
  disk.failing = read;
  disk.failed = false;
  disk.unix = sqlite3_vfs_find("unix");
  // Fetched before the replacement goes in, or ReadOfTheDisk would call itself. It is null if
  // SQLite was built without pread64.
  disk.system = disk.unix ? disk.unix->xGetSystemCall(disk.unix, "pread64") : nullptr;
  if (!disk.system || disk.unix->xSetSystemCall(disk.unix, "pread64", sqlite3_syscall_ptr(ReadOfTheDisk)) != SQLITE_OK)
    ADD_FAILURE() << "SQLite's file layer takes no read of the tests' own";
}

FailedRead::~FailedRead() {
  DiskReads& disk = Disk();
  // A null pointer makes SQLite return to its default for this call.
  if (disk.unix) disk.unix->xSetSystemCall(disk.unix, "pread64", nullptr);  // the C library's again
  disk.failing = 0;
}

int FailedRead::Reads() const { return Disk().reads; }

bool FailedRead::Failed() const { return Disk().failed; }

namespace {

// The number after the name in a line "name: number ..." of the file.
long long ProcessFigure(const char* file, const QByteArray& name) {
  QFile figures(file);
  if (!figures.open(QIODevice::ReadOnly)) return -1;
  // "VmHWM:  5120 kB" gives 5120; the unit is left to the caller. A missing line gives -1.
  for (const QByteArray& line : figures.readAll().split('\n'))
    if (line.startsWith(name + ":")) return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

}  // namespace

// The peak resident set of /proc/self/status ("VmHWM: n kB").
long long PeakMemory() { return ProcessFigure("/proc/self/status", "VmHWM") * 1024; }

// The characters read of /proc/self/io ("rchar: n").
long long BytesRead() { return ProcessFigure("/proc/self/io", "rchar"); }

// ThreadSanitizer's own memory would count in the peak. GCC announces it by a macro, Clang by
// __has_feature, which stands in an #if of its own because other compilers cannot parse it.
bool MemoryIsTheProgramsOwn() {
#if defined(__SANITIZE_THREAD__)
  return false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
  return false;
#endif
#endif
  return true;
}

void ResetPeakMemory() {
  QFile clear("/proc/self/clear_refs");
  // Writing 5 sets VmHWM back to the present resident set, so PeakMemory then tells the peak from
  // here on.
  if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) ADD_FAILURE() << "the peak memory cannot be reset";
}
