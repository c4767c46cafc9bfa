#pragma once
// What can be wrong with the history of validations (the SQLite file), as
// the user must hear it: another program keeps it locked, it or its folder
// is read-only, the disk is full, a write fails otherwise, the disk fails
// to read it, something else stands where it belongs, it is damaged, or a
// newer Vxcheck wrote it; or one run in it is incomplete, its stored
// profile damaged, or it is too large to be stored.
// Database failures carry their kind in a HistoryError; the windows and
// the start turn the kind into a sentence with what to do.
#include <QString>
#include <QStringList>
#include <string>

#include "metrics/utilities/exceptions.h"

class QSqlError;

enum class HistoryFault {
  None,
  Locked,
  CannotWrite,  // the file or its folder is read-only
  DiskFull,
  WriteFailed,  // another failure to write
  ReadFailed,   // the disk reported an error reading it: the file may well be sound
  PlaceTaken,   // a folder where the file belongs, or a file where its folder belongs
  BrokenLink,   // a link to a file or folder that does not exist, where the history or its folder belongs
  Damaged,
  NewerVersion,
  IncompleteRun,
  DamagedRunProfile,  // the display profile stored with a run
  TooLarge,           // a run larger than the history takes
  Other
};

class HistoryError : public Norvane::Utilities::Exceptions::RuntimeException {
 public:
  HistoryError(HistoryFault fault, const std::string& text) : RuntimeException(text, ""), fault_(fault) {}
  HistoryFault GetFault() const { return fault_; }

 private:
  HistoryFault fault_;
};

// The kind of a failure the SQLite driver reports, from its result code.
HistoryFault FaultOfSqlError(const QSqlError& error);
// Whether an integrity check's finding is a page that the disk failed to
// read ("failed to get page", or SQLite's error code of a read).
bool IsFailedRead(const QString& finding);
// The kind of the integrity check's findings: a failed read among them is
// the disk's error, not damage; other findings are damage.
HistoryFault FaultOfFindings(const QStringList& findings);
// The kind of a failure that reached a caller: a HistoryError's own,
// else Other.
HistoryFault FaultOf(const std::exception& failure);

// What is wrong with the history (its path named), one or two sentences;
// detail is the database's own text where the kind alone says too little
// (the start of a long one: every box stays within the screen).
QString HistoryCause(HistoryFault fault, const QString& detail);
// Whether the fault can be mended while Vxcheck keeps the history open (a
// lock, a read-only file or folder, a full disk, a failed read); a damaged
// or newer history is mended with Vxcheck closed.
bool MendableWhileRunning(HistoryFault fault);
// What the user does about it, without the next step ("start Vxcheck
// again", "press Try again"), which the caller adds.
QString HistoryRemedy(HistoryFault fault);
