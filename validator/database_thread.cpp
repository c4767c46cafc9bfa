#include "validator/database_thread.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <chrono>

#include "metrics/utilities/exceptions.h"
#include "metrics/utilities/split_string.h"
#include "validator/path_handler.h"

using Norvane::Utilities::Exceptions::RuntimeException;

namespace {

const unsigned kDatabaseVersion = 2006010602u;

std::chrono::system_clock::time_point OneSecondFromNow() {
  return std::chrono::system_clock::now() + std::chrono::seconds(1);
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
  try {
    command_();
  } catch (const RuntimeException& e) {
    failed = true;
    text = e.what();
  } catch (...) {
    failed = true;
    text = "unknown";
  }
  {
    std::lock_guard<std::mutex> state(stateLock_);
    failed_ = failed;
    failureText_ = text;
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
  if (failed_) throw RuntimeException(failureText_, "");
}

void DatabaseThread::Open() {
  connection_ = std::make_shared<QSqlDatabase>(QSqlDatabase::addDatabase("QSQLITE"));
  const QString path = PathHandler::GetDatabasePath();
  if (path.isEmpty())
    throw RuntimeException("Error while opening database: the user's data folder cannot be created", "");
  connection_->setDatabaseName(path);
  if (!connection_->open())
    throw RuntimeException("Error while opening database: " + connection_->lastError().text().toStdString(), "");
  connection_->transaction();
  EnsureTables();
  CheckVersion();
  connection_->commit();
}

// The connection goes on the thread that made it.
void DatabaseThread::Close() {
  if (!connection_) return;
  const QString name = connection_->connectionName();
  connection_->close();
  connection_.reset();
  QSqlDatabase::removeDatabase(name);
}

void DatabaseThread::EnsureTables() {
  if (connection_->tables(QSql::Tables).contains("Information")) return;
  CreateTables();
  if (!connection_->tables(QSql::Tables).contains("Information"))
    throw RuntimeException("Creation of DB failed", "");
}

// The installation's script, statement by statement; the table check
// afterwards decides whether it worked.
void DatabaseThread::CreateTables() {
  QFile script(PathHandler::GetDatabaseScriptPath());
  if (!script.open(QIODevice::ReadOnly)) return;
  const Norvane::Utilities::Tools::SplitString statements(script.readAll().toStdString(), ';');
  for (const std::string& statement : statements.GetTokens()) {
    QSqlQuery query(*connection_);
    query.exec(QString::fromStdString(statement));
  }
}

void DatabaseThread::CheckVersion() {
  QSqlQuery query(*connection_);
  query.prepare("select Value from Information where InfoKey = 'DBVersion'");
  if (!query.exec() || !query.next() || !query.isValid()) throw RuntimeException("Invalid DB", "");
  bool numeric = false;
  const unsigned version = query.value(0).toUInt(&numeric);
  if (!numeric || version != kDatabaseVersion) throw RuntimeException("Invalid DB version", "");
}
