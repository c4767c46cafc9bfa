#pragma once
// The history of validations as users' machines leave it: locked by
// another program, on a full disk, read-only, damaged, on a disk that
// fails a read.
#include <QProcess>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class FileSizeLimit;
class UnchangeableFile;

// Another program that holds the history locked: the sqlite3 shell in a
// transaction of the given kind ("IMMEDIATE": others may read but not
// write; "EXCLUSIVE": others may neither read nor write), taken by the time
// the constructor returns.  It lets go when released, after the given
// seconds of its own (0: only when released), or when destroyed.
class HistoryHolder {
 public:
  HistoryHolder(const std::string& database, const char* kind, int releaseAfterSeconds = 0);
  ~HistoryHolder();
  HistoryHolder(const HistoryHolder&) = delete;
  HistoryHolder& operator=(const HistoryHolder&) = delete;
  bool Holding() const { return holding_; }
  void Release();

 private:
  QProcess shell_;
  bool holding_ = false;
};

// The folder that holds the history on a small file system of its own
// where the tests may mount one (as root, as in CI): there a full disk is
// full and a read-only file stays read-only for root too (its immutable
// flag).  Elsewhere the folder stays where it is: read-only is the
// permission bits' and a full disk a limit on the size of the files this
// process writes, as the other save tests have it.
class HistoryPlace {
 public:
  explicit HistoryPlace(const QString& folder);
  ~HistoryPlace();
  HistoryPlace(const HistoryPlace&) = delete;
  HistoryPlace& operator=(const HistoryPlace&) = delete;
  bool Mounted() const { return mounted_; }
  // No room is left for the files this process writes; Unfill gives it back.
  void Fill();
  void Unfill();
  // The file or folder cannot be written any more; Restore undoes it.
  void MakeReadOnly(const QString& path);
  // The whole folder, while nothing in it is open for writing: a read-only
  // file system where mounted.
  void MakeFolderReadOnly();
  void Restore();

 private:
  QString folder_;
  bool mounted_ = false;
  bool remounted_ = false;
  std::unique_ptr<FileSizeLimit> limit_;
  std::vector<std::unique_ptr<UnchangeableFile>> unchangeable_;  // as root
  std::vector<QString> readOnly_;  // by the permission bits, otherwise
};

// The page (from 1) of the history that holds the root of the table.
long PageOf(const std::string& database, const std::string& table);
// The number of pages of the history.
long PageCount(const std::string& database);
// Random bytes over the pages first..last of the history.
void DamagePages(const std::string& database, long first, long last);
// Random bytes over the page of the history that holds the root of the
// table (a page the integrity check reads).
void DamagePageOf(const std::string& database, const std::string& table);

// The history's reads as a disk gives them, counted from 1: the one given
// fails once, as a failing disk fails it (the system call answers EIO,
// under SQLite's own file layer); 0 fails none, to count them.  The file
// itself stays sound.  While the object lives, the reads of every
// connection of this process go through it.
class FailedRead {
 public:
  explicit FailedRead(const std::string& database, int read = 0);
  ~FailedRead();
  FailedRead(const FailedRead&) = delete;
  FailedRead& operator=(const FailedRead&) = delete;
  // The history's reads so far.
  int Reads() const;
  bool Failed() const;
};

// The most memory (bytes) this process has held since the last reset, as
// the system counts it; a reset starts from what it holds now.
long long PeakMemory();
void ResetPeakMemory();
// Whether the process's memory is about the program's own: the thread
// sanitizer's shadow of what the program touches is several times larger.
bool MemoryIsTheProgramsOwn();
// The bytes this process has read so far (files, pipes), as the system
// counts them.
long long BytesRead();
