#include "validator/tests/history_faults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "framework/platform/tests/file_size_limit.h"
#include "framework/platform/tests/unchangeable_file.h"

namespace {

// The answer of the sqlite3 shell to one statement.
std::string Ask(const std::string& database, const std::string& statement) {
  QProcess shell;
  shell.start("sqlite3", {QString::fromStdString(database), QString::fromStdString(statement)});
  shell.waitForFinished(30000);
  return shell.readAllStandardOutput().trimmed().toStdString();
}

}  // namespace

HistoryHolder::HistoryHolder(const std::string& database, const char* kind, int releaseAfterSeconds) {
  shell_.start("sqlite3", {"-bail", QString::fromStdString(database)});
  if (!shell_.waitForStarted(30000)) {
    ADD_FAILURE() << "no sqlite3 shell";
    return;
  }
  QByteArray script = QByteArray("BEGIN ") + kind + ";\nSELECT 'held';\n";
  if (releaseAfterSeconds > 0) script += ".shell sleep " + QByteArray::number(releaseAfterSeconds) + "\nROLLBACK;\n";
  shell_.write(script);
  QByteArray said;
  while (!said.contains("held") && shell_.waitForReadyRead(30000)) said += shell_.readAllStandardOutput();
  holding_ = said.contains("held");
  if (!holding_) ADD_FAILURE() << "the shell took no lock: " << shell_.readAllStandardError().toStdString();
}

HistoryHolder::~HistoryHolder() { Release(); }

void HistoryHolder::Release() {
  if (shell_.state() == QProcess::NotRunning) return;
  shell_.write("ROLLBACK;\n.quit\n");
  shell_.closeWriteChannel();
  shell_.waitForFinished(30000);
  holding_ = false;
}

HistoryPlace::HistoryPlace(const QString& folder) : folder_(folder) {
  QDir().mkpath(folder);
  mounted_ = geteuid() == 0 &&
             mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m") == 0;
}

HistoryPlace::~HistoryPlace() {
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
    if (QFileInfo(path).isWritable()) ADD_FAILURE() << "cannot make " << path.toStdString() << " immutable";
    return;
  }
  readOnly_.push_back(path);
  QFile::setPermissions(path, QFile::permissions(path) & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup |
                                                            QFile::WriteOther));
}

void HistoryPlace::MakeFolderReadOnly() {
  remounted_ =
      mounted_ && mount(nullptr, QFile::encodeName(folder_).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  if (!remounted_) MakeReadOnly(folder_);
}

void HistoryPlace::Restore() {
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
  ASSERT_GT(first, 1);
  std::mt19937 random(7);
  QByteArray noise(int(size), '\0');
  QFile file(QString::fromStdString(database));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  for (long page = first; page <= last; ++page) {
    for (char& byte : noise) byte = char(random());
    file.seek((page - 1) * size);
    ASSERT_EQ(file.write(noise), noise.size());
  }
}

void DamagePageOf(const std::string& database, const std::string& table) {
  const long page = PageOf(database, table);
  DamagePages(database, page, page);
}

namespace {

// The system's file layer with one read that fails: the history's file is
// opened through it and keeps the layer's own methods except its read.
struct FailingRead {
  sqlite3_vfs* system = nullptr;
  sqlite3_vfs layer{};
  const sqlite3_io_methods* methods = nullptr;
  sqlite3_io_methods failing{};
  std::string file;
  std::atomic<sqlite3_int64> offset{-1};  // of the read that fails; -1 once it has failed
};

FailingRead& Layer() {
  static FailingRead layer;
  return layer;
}

std::string RealPath(const char* path) {
  char* real = path ? realpath(path, nullptr) : nullptr;
  const std::string text = real ? real : "";
  std::free(real);
  return text;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  sqlite3_int64 failing = offset;
  if (Layer().offset.compare_exchange_strong(failing, -1)) return SQLITE_IOERR_READ;
  return Layer().methods->xRead(file, buffer, amount, offset);
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  FailingRead& layer = Layer();
  const int result = layer.system->xOpen(layer.system, name, file, flags, outFlags);
  if (result != SQLITE_OK || !file->pMethods || !(flags & SQLITE_OPEN_MAIN_DB) || RealPath(name) != layer.file)
    return result;
  layer.methods = file->pMethods;
  layer.failing = *file->pMethods;
  layer.failing.xRead = Read;
  file->pMethods = &layer.failing;
  return result;
}

}  // namespace

OneFailedRead::OneFailedRead(const std::string& database, long page) {
  FailingRead& layer = Layer();
  layer.file = RealPath(database.c_str());
  layer.offset = (page - 1) * std::stol(Ask(database, "PRAGMA page_size"));
  layer.system = sqlite3_vfs_find(nullptr);
  layer.layer = *layer.system;
  layer.layer.zName = "vxcheck-failing-read";
  layer.layer.pNext = nullptr;
  layer.layer.xOpen = Open;
  if (sqlite3_vfs_register(&layer.layer, 1) != SQLITE_OK) ADD_FAILURE() << "no file layer of the tests' own";
}

OneFailedRead::~OneFailedRead() {
  sqlite3_vfs_unregister(&Layer().layer);
  Layer().offset = -1;
}

bool OneFailedRead::Failed() const { return Layer().offset == -1; }

// The peak resident set of /proc/self/status ("VmHWM: n kB").
long long PeakMemory() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return -1;
}

void ResetPeakMemory() {
  QFile clear("/proc/self/clear_refs");
  if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) ADD_FAILURE() << "the peak memory cannot be reset";
}
