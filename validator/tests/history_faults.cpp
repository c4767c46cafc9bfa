#include "validator/tests/history_faults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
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

void DamagePageOf(const std::string& database, const std::string& table) {
  const long page = std::stol(Ask(database, "SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'"));
  const long size = std::stol(Ask(database, "PRAGMA page_size"));
  ASSERT_GT(page, 1);
  std::mt19937 random(7);
  QByteArray noise(int(size), '\0');
  for (char& byte : noise) byte = char(random());
  QFile file(QString::fromStdString(database));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.seek((page - 1) * size);
  ASSERT_EQ(file.write(noise), noise.size());
}
