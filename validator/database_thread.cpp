#include "validator/database_thread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <chrono>

#include "metrics/utilities/exceptions.h"
#include "metrics/utilities/split_string.h"
#include "validator/database_query.h"
#include "validator/path_handler.h"

using Norvane::Utilities::Exceptions::RuntimeException;

namespace {

const qulonglong kDatabaseVersion = 2006010602u;

// The integrity check's findings a box shows; the rest are counted.
constexpr int kFindingsShown = 3;

std::chrono::system_clock::time_point OneSecondFromNow() {
  return std::chrono::system_clock::now() + std::chrono::seconds(1);
}

std::string Local8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

// Why the history's folder could not be made: a file, or a link to
// nothing, stands where it or a folder above it belongs, or the folder
// above cannot be written.
HistoryError NoFolder() {
  const QString location = PathHandler::GetDatabaseLocation();
  if (location.isEmpty()) return HistoryError(HistoryFault::Other, "the system names no folder for the user's data");
  const QString own = QFileInfo(location).path();
  for (QFileInfo folder(own); !folder.exists() || !folder.isDir(); folder = QFileInfo(folder.path())) {
    const std::string named = (folder.filePath() == own ? "its folder " : "the folder above it ") +
                              Local8Bit(QDir::toNativeSeparators(folder.filePath()));
    if (folder.isSymLink() && !folder.exists())
      return HistoryError(HistoryFault::BrokenLink, named + " is a link to " +
                                                        Local8Bit(QDir::toNativeSeparators(folder.symLinkTarget())));
    if (folder.exists()) return HistoryError(HistoryFault::PlaceTaken, named + " is a file");
    if (folder.isRoot()) break;
  }
  return HistoryError(HistoryFault::CannotWrite,
                      "its folder " + Local8Bit(QDir::toNativeSeparators(own)) + " cannot be made");
}

// Only a file (or a link to one) is opened as the history: a folder is
// named as such, and so is a link to a file that does not exist, which
// SQLite would make anew (on a disk that is not connected, the runs would
// part into two histories).
void CheckPlace(const QString& path) {
  const QFileInfo place(path);
  if (place.isSymLink() && !place.exists())
    throw HistoryError(HistoryFault::BrokenLink,
                       "it is a link to " + Local8Bit(QDir::toNativeSeparators(place.symLinkTarget())));
  if (place.isDir()) throw HistoryError(HistoryFault::PlaceTaken, "it is a folder, not a file");
}

// The first findings, and how many more there are.
std::string Findings(const QStringList& findings) {
  QString text = "integrity check: " + findings.mid(0, kFindingsShown).join("; ");
  if (findings.size() > kFindingsShown) text += QString("; %1 more findings").arg(findings.size() - kFindingsShown);
  return text.toStdString();
}

// The names of the file's own tables, read so that a failure is one.
QStringList TableNames(QSqlDatabase& db) {
  QSqlQuery query = Prepared(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
  Execute(query);
  QStringList names;
  while (query.next()) names << query.value(0).toString();
  return names;
}

// A newer program's history is not this one's to change.
void CheckVersion(QSqlDatabase& db) {
  QSqlQuery query = Prepared(db, "select Value from Information where InfoKey = 'DBVersion'");
  Execute(query);
  if (!query.next() || !query.isValid()) throw HistoryError(HistoryFault::Damaged, "Invalid DB");
  bool numeric = false;
  const qulonglong version = query.value(0).toULongLong(&numeric);
  if (numeric && version > kDatabaseVersion) throw HistoryError(HistoryFault::NewerVersion, "Invalid DB version");
  if (!numeric || version != kDatabaseVersion) throw HistoryError(HistoryFault::Damaged, "Invalid DB version");
}

void CheckTables(const QStringList& names) {
  for (const char* table : {"ICCProfile", "ColorVector", "MeasureSequence", "Sample"})
    if (!names.contains(table))
      throw HistoryError(HistoryFault::Damaged, std::string("the table ") + table + " is missing");
}

void CheckIntegrity(QSqlDatabase& db) {
  QSqlQuery query = Prepared(db, "PRAGMA integrity_check");
  Execute(query);
  QStringList findings;  // SQLite gives many in one row, line by line, under a heading of the database's name
  while (query.next())
    for (const QString& finding : query.value(0).toString().split('\n', Qt::SkipEmptyParts))
      if (!finding.startsWith("*** in database")) findings << finding.simplified();
  if (findings == QStringList{"ok"}) return;
  const HistoryFault fault = FaultOfFindings(findings);
  // A page the disk failed to read leaves the pages beyond it unreached
  // ("never used"): only the failed reads are told.
  QStringList told;
  for (const QString& finding : findings)
    if (fault != HistoryFault::ReadFailed || IsFailedRead(finding)) told << finding;
  throw HistoryError(fault, Findings(told));
}

// The history holds the program's tables, in a version this program
// reads, and passes SQLite's integrity check.
void CheckHistory(QSqlDatabase& db, const QStringList& tables) {
  CheckVersion(db);
  CheckTables(tables);
  CheckIntegrity(db);
}

// Opening reads the file's header and writes nothing: an I/O error there
// is the disk's failure to read it (before the connection is open SQLite
// gives the plain code, which says no more).
HistoryError OpenFailure(const QSqlError& error) {
  const HistoryError failure = SqlFailure(error);
  return failure.GetFault() == HistoryFault::WriteFailed ? HistoryError(HistoryFault::ReadFailed, failure.what())
                                                          : failure;
}

// The history as a new connection of its own finds it: its checks again.
// None when it is sound.  The file is opened as it is, never made anew.
HistoryFault ReadAfresh(std::string& text) {
  const QString name = "a fresh read";
  HistoryFault fault = HistoryFault::None;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setConnectOptions("QSQLITE_OPEN_URI");
    db.setDatabaseName(QUrl::fromLocalFile(PathHandler::GetDatabasePath()).toString(QUrl::FullyEncoded) + "?mode=rw");
    try {
      if (!db.open()) throw OpenFailure(db.lastError());
      Transaction reading(db, Transaction::Reading);
      CheckHistory(db, TableNames(db));
    } catch (const HistoryError& e) {
      fault = e.GetFault();
      text = e.what();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return fault;
}

// SQLite reports a read that the disk failed as a malformed file, as it
// reports damage: the history is damaged only when a fresh read finds it
// so again.  Otherwise the read failed (or the fresh read's own fault is
// told).
void ConfirmDamage(HistoryFault& fault, std::string& text) {
  std::string again;
  const HistoryFault found = ReadAfresh(again);
  if (found == HistoryFault::Damaged) return;
  fault = found == HistoryFault::None ? HistoryFault::ReadFailed : found;
  text = found == HistoryFault::None ? std::string() : again;
}

}  // namespace

DatabaseThread::DatabaseThread() {
  worker_ = std::make_shared<std::thread>(&DatabaseThread::Run, this);
  try {
    ExecuteCommand([this] { Open(); });
  } catch (...) {
    Stop();
    throw;
  }
}

DatabaseThread::~DatabaseThread() { Stop(); }

// Closes the connection on its thread, then ends and joins the thread.
void DatabaseThread::Stop() {
  if (!worker_) return;
  try {
    ExecuteCommand([this] { Close(); });
  } catch (...) {
  }
  {
    std::lock_guard<std::mutex> state(stateLock_);
    mStopDatabaseThread = true;
    mCommandAvailable = true;
  }
  commandAvailable_.notify_all();
  worker_->join();
  worker_.reset();
}

void DatabaseThread::Run() {
  {
    std::lock_guard<std::mutex> state(stateLock_);
    if (mStopDatabaseThread) return;
  }
  for (;;) {
    std::unique_lock<std::mutex> state(stateLock_);
    while (!mCommandAvailable) commandAvailable_.wait_until(state, OneSecondFromNow());
    const bool stop = mStopDatabaseThread;
    mCommandAvailable = false;
    state.unlock();
    if (stop) return;
    RunCommand();
  }
}

void DatabaseThread::RunCommand() {
  bool failed = false;
  std::string text;
  HistoryFault fault = HistoryFault::Other;
  try {
    command_();
  } catch (const RuntimeException& e) {
    failed = true;
    text = e.what();
    fault = FaultOf(e);
  } catch (...) {
    failed = true;
    text = "unknown";
  }
  if (fault == HistoryFault::Damaged) ConfirmDamage(fault, text);
  {
    std::lock_guard<std::mutex> state(stateLock_);
    failed_ = failed;
    failureText_ = text;
    failureFault_ = fault;
    mCommandFinished = true;
  }
  commandFinished_.notify_all();
}

void DatabaseThread::ExecuteCommand(const std::function<void()>& command) {
  std::lock_guard<std::mutex> caller(callerLock_);
  {
    std::lock_guard<std::mutex> state(stateLock_);
    failed_ = false;
    mCommandFinished = false;
    command_ = command;
    mCommandAvailable = true;
  }
  commandAvailable_.notify_all();
  std::unique_lock<std::mutex> state(stateLock_);
  while (!mCommandFinished) commandFinished_.wait_until(state, OneSecondFromNow());
  mCommandFinished = false;
  command_ = nullptr;
  if (failed_) throw HistoryError(failureFault_, failureText_);
}

// The history is checked before anything is measured: it must take the
// write lock, hold the program's tables in a version this program reads,
// pass SQLite's integrity check (quick at the sizes a history reaches) and
// take a write.  A history that was there already is not changed.
void DatabaseThread::Open() {
  connection_ = std::make_shared<QSqlDatabase>(QSqlDatabase::addDatabase("QSQLITE"));
  const QString path = PathHandler::GetDatabasePath();
  if (path.isEmpty()) throw NoFolder();
  CheckPlace(path);
  connection_->setDatabaseName(path);
  if (!connection_->open()) throw OpenFailure(connection_->lastError());
  Transaction transaction(*connection_, Transaction::Writing);
  const QStringList found = TableNames(*connection_);
  const bool created = !found.contains("Information");
  CheckHistory(*connection_, created ? CreateTables() : found);
  if (created) transaction.Commit();
  else CheckWritable();  // rolled back with the transaction
}

// The connection goes on the thread that made it.
void DatabaseThread::Close() {
  if (!connection_) return;
  const QString name = connection_->connectionName();
  connection_->close();
  connection_.reset();
  QSqlDatabase::removeDatabase(name);
}

// The installation's script, statement by statement; the tables it leaves
// (returned) decide whether it worked.
QStringList DatabaseThread::CreateTables() {
  QFile script(PathHandler::GetDatabaseScriptPath());
  if (script.open(QIODevice::ReadOnly)) {
    const Norvane::Utilities::Tools::SplitString statements(script.readAll().toStdString(), ';');
    for (const std::string& statement : statements.GetTokens()) {
      QSqlQuery query(*connection_);
      query.exec(QString::fromStdString(statement));
    }
  }
  const QStringList names = TableNames(*connection_);
  if (!names.contains("Information")) throw HistoryError(HistoryFault::Damaged, "Creation of DB failed");
  return names;
}

// A write that changes a page: a read-only file, a folder that takes no
// journal or a full disk refuse it.
void DatabaseThread::CheckWritable() {
  QSqlQuery query = Prepared(*connection_, "INSERT INTO Information (InfoKey, Value) VALUES (:InfoKey, NULL)");
  query.bindValue(":InfoKey", "WriteCheck");
  Execute(query);
}
