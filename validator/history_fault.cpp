/*
 * Turns failures of the history database into a HistoryFault, and a fault into the sentences that
 * a box shows. FaultOfSqlError and FaultOfFindings derive the kind from SQLite's result codes and
 * from the texts of an integrity check; FaultOf takes the kind back out of a caught exception.
 * HistoryCause and HistoryRemedy then give cause and advice as separate texts, and
 * MendableWhileRunning tells a caller which wording to put around them.
 */
#include "validator/history_fault.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <algorithm>

#include "validator/path_handler.h"

namespace {

// Translations are looked up under the context "HistoryFault"; a text without one comes back in
// English as written here.
QString HistoryText(const char* text) { return QCoreApplication::translate("HistoryFault", text); }

// SQLite's primary result codes (the low byte of an extended one), and the
// extended codes of failed reads: the disk's error (the system's own read
// failing with EIO or the like is "corrupt file system" to SQLite's file
// layer), or a file that gives back less than it holds.
namespace Sqlite {
// These are compared after the code is masked to its low byte, so each also stands for its
// extended forms.
constexpr int kError = 1, kPermission = 3, kBusy = 5, kLocked = 6, kReadOnly = 8, kIoError = 10, kCorrupt = 11,
              kFull = 13, kCannotOpen = 14, kAuthorisation = 23, kNotADatabase = 26;
// Compared with the whole code, because all three share the low byte 10: 266 = 256 + 10, 522 = 2 *
// 256 + 10, 8458 = 33 * 256 + 10.
constexpr int kIoErrorRead = 266, kIoErrorShortRead = 522, kIoErrorCorruptFileSystem = 8458;
}  // namespace Sqlite

// The longest detail a box shows: the database's texts can run to many
// lines (an integrity check's findings, a statement).
constexpr int kLongestDetail = 300;

// Where the history belongs, whether it could be made there or not.
QString HistoryPath() {
  // Without a location the bracketed words take the path's place, so that the sentences built
  // around %1 still read well.
  const QString location = PathHandler::GetDatabaseLocation();
  return location.isEmpty() ? HistoryText("(which has no place: the system names no folder for the user's data)")
                            : QDir::toNativeSeparators(location);
}

// The leading blank belongs to the result, so a text ending in "%1%2." needs no blank of its own
// and reads well when the detail is empty.
QString InBrackets(const QString& detail) {
  if (detail.isEmpty()) return QString();
  // The ellipsis counts towards the limit: 300 characters are shown whole, 301 become the first
  // 299 and the ellipsis.
  const QString shown = detail.size() > kLongestDetail ? detail.left(kLongestDetail - 1) + QChar(0x2026) : detail;
  return " (" + shown + ")";
}

}  // namespace

HistoryFault FaultOfSqlError(const QSqlError& error) {
  bool numeric = false;
  const int code = error.nativeErrorCode().toInt(&numeric);
  // An empty or non-numeric native code says nothing of the cause.
  if (!numeric) return HistoryFault::Other;
  // An extended code keeps its primary code in the low byte: 261 & 0xff = 5, so a busy database in
  // any extended form is Locked.
  switch (code & 0xff) {
    case Sqlite::kBusy:
    case Sqlite::kLocked:
      return HistoryFault::Locked;
    case Sqlite::kFull:
      return HistoryFault::DiskFull;
    case Sqlite::kPermission:
    case Sqlite::kReadOnly:
    case Sqlite::kCannotOpen:
    case Sqlite::kAuthorisation:
      return HistoryFault::CannotWrite;
    case Sqlite::kIoError:
      // The masked code cannot tell reads from writes, so the whole one decides: 266 and 8458 are
      // failed reads, 522 is damage, and what is left, such as 778 or a plain 10, counts as a
      // failed write.
      if (code == Sqlite::kIoErrorRead || code == Sqlite::kIoErrorCorruptFileSystem) return HistoryFault::ReadFailed;
      return code == Sqlite::kIoErrorShortRead ? HistoryFault::Damaged : HistoryFault::WriteFailed;
    case Sqlite::kError:  // a statement of the program's own that the file's tables do not fit
    case Sqlite::kCorrupt:
    case Sqlite::kNotADatabase:
      return HistoryFault::Damaged;
    default:
      return HistoryFault::Other;
  }
}

// Either sign is enough: the phrase, or a number after "error code=" whose low byte is 10. "error
// code=266" gives 266 & 0xff = 10 and is a failed read; "error code=11" is not.
bool IsFailedRead(const QString& finding) {
  static const QRegularExpression errorCode("error code=(\\d+)");
  const QRegularExpressionMatch match = errorCode.match(finding);
  return finding.contains("failed to get page") ||
         (match.hasMatch() && (match.captured(1).toInt() & 0xff) == Sqlite::kIoError);
}

// One failed read among the findings outweighs the others. An empty list gives Damaged, so call
// this only when the check has found something.
HistoryFault FaultOfFindings(const QStringList& findings) {
  return std::any_of(findings.begin(), findings.end(), IsFailedRead) ? HistoryFault::ReadFailed
                                                                     : HistoryFault::Damaged;
}

HistoryFault FaultOf(const std::exception& failure) {
  // The pointer form of the cast gives null for another type instead of throwing. It needs the
  // exception itself, caught by reference; a copy made as std::exception would have lost its kind.
  const auto* history = dynamic_cast<const HistoryError*>(&failure);
  return history ? history->GetFault() : HistoryFault::Other;
}

QString HistoryCause(HistoryFault fault, const QString& detail) {
  // There is no default label, so a compiler can warn when a new kind has no sentence here.
  switch (fault) {
    case HistoryFault::Locked:
      return HistoryText("Another program keeps the history of validations %1 locked.").arg(HistoryPath());
    case HistoryFault::CannotWrite:
      // Both values go into one arg call, which fills the places in a single pass; a "%2" inside
      // the path is then not taken for a place to fill.
      return HistoryText("The history of validations %1 cannot be written: the file or its folder is read-only%2.")
          .arg(HistoryPath(), InBrackets(detail));
    case HistoryFault::DiskFull:
      return HistoryText("The history of validations %1 cannot be written: the disk is full.").arg(HistoryPath());
    case HistoryFault::WriteFailed:
      return HistoryText("The history of validations %1 cannot be written%2.").arg(HistoryPath(), InBrackets(detail));
    case HistoryFault::ReadFailed:
      return HistoryText("The history of validations %1 could not be read: the disk reported an error%2.")
          .arg(HistoryPath(), InBrackets(detail));
    case HistoryFault::PlaceTaken:
      // Here, and for BrokenLink, the detail is part of the sentence itself, without brackets or
      // shortening, so the caller must supply one.
      return HistoryText("The history of validations %1 cannot be opened: %2.").arg(HistoryPath(), detail);
    case HistoryFault::BrokenLink:
      return HistoryText("The history of validations %1 cannot be opened: %2, which does not exist.")
          .arg(HistoryPath(), detail);
    case HistoryFault::Damaged:
      return HistoryText("The history of validations %1 is damaged%2.").arg(HistoryPath(), InBrackets(detail));
    case HistoryFault::NewerVersion:
      return HistoryText("The history of validations %1 was written by a newer version of Vxcheck, which this version "
                "cannot read.")
          .arg(HistoryPath());
    case HistoryFault::IncompleteRun:
      return HistoryText("The run's rows in the history of validations %1 are incomplete%2.")
          .arg(HistoryPath(), InBrackets(detail));
    case HistoryFault::DamagedRunProfile:
      return HistoryText("The display profile stored with the run in the history of validations %1 is damaged%2.")
          .arg(HistoryPath(), InBrackets(detail));
    case HistoryFault::TooLarge:
      return HistoryText("The run is too large for the history of validations %1%2.")
          .arg(HistoryPath(), InBrackets(detail));
    case HistoryFault::None:
    case HistoryFault::Other:
      break;
  }
  return HistoryText("The history of validations %1 cannot be used%2.").arg(HistoryPath(), InBrackets(detail));
}

// Only the lasting kinds are listed; everything else counts as mendable, None and Other included.
// A new kind that needs Vxcheck closed must be added to this list.
bool MendableWhileRunning(HistoryFault fault) {
  for (HistoryFault lasting : {HistoryFault::PlaceTaken, HistoryFault::BrokenLink, HistoryFault::Damaged,
                               HistoryFault::NewerVersion, HistoryFault::IncompleteRun, HistoryFault::DamagedRunProfile,
                               HistoryFault::TooLarge})
    if (fault == lasting) return false;
  return true;
}

QString HistoryRemedy(HistoryFault fault) {
  switch (fault) {
    case HistoryFault::Locked:
      return HistoryText("Close the other program that uses it, or wait until it is done with it.");
    case HistoryFault::CannotWrite:
      return HistoryText("Make the file and its folder writable.");
    case HistoryFault::DiskFull:
      return HistoryText("Make room on that disk.");
    case HistoryFault::WriteFailed:
      return HistoryText("Make sure its disk has room and the file and its folder can be written.");
    case HistoryFault::ReadFailed:
      return HistoryText("Such an error often passes. If it comes back, have the disk checked, and copy the file to "
                         "another disk while it can still be read.");
    case HistoryFault::PlaceTaken:
      return HistoryText("Move that away or rename it; Vxcheck then starts a new history there.");
    case HistoryFault::BrokenLink:
      return HistoryText("Connect the disk that holds what the link names, or remove the link; without the link "
                         "Vxcheck starts a new history.");
    case HistoryFault::Damaged:
      return HistoryText(
          "Move the file away (it keeps the earlier runs for a repair); Vxcheck then starts a new history.");
    case HistoryFault::NewerVersion:
      return HistoryText("Use the newer version of Vxcheck, which reads it.");
    case HistoryFault::IncompleteRun:
      return HistoryText("The other runs are not affected; this one can be deleted with the trend graph's Delete.");
    case HistoryFault::DamagedRunProfile:
      return HistoryText("Every run measured on this profile keeps it and cannot be shown either; the runs on other "
                         "profiles are not affected. The runs on this profile can be deleted with the trend graph's "
                         "Delete.");
    case HistoryFault::TooLarge:
      return HistoryText("The history keeps the display profile with each run: validate the display against a "
                         "smaller profile of it.");
    case HistoryFault::None:
    case HistoryFault::Other:
      break;
  }
  return HistoryText("Make sure the file and its folder can be written.");
}
