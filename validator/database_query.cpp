#include "validator/database_query.h"

#include <QSqlError>

HistoryError SqlFailure(const QSqlError& error) {
  const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
  return HistoryError(FaultOfSqlError(error), text.toStdString());
}

QSqlQuery Prepared(QSqlDatabase& db, const QString& statement) {
  QSqlQuery query(db);
  if (!query.prepare(statement)) throw SqlFailure(query.lastError());
  return query;
}

void Execute(QSqlQuery& query) {
  if (!query.exec()) throw SqlFailure(query.lastError());
}

namespace {

// The driver's own commit and rollback keep the failure's text but lose
// its code, so the transaction's statements go through queries.
void Run(QSqlDatabase& db, const QString& statement) {
  QSqlQuery query(db);
  if (!query.exec(statement)) throw SqlFailure(query.lastError());
}

}  // namespace

Transaction::Transaction(QSqlDatabase& db, Kind kind) : db_(db) {
  Run(db_, kind == Writing ? "BEGIN IMMEDIATE" : "BEGIN");
  open_ = true;
}

Transaction::~Transaction() {
  if (!open_) return;
  QSqlQuery rollback(db_);
  rollback.exec("ROLLBACK");  // a failed commit may have rolled back already
}

void Transaction::Commit() {
  Run(db_, "COMMIT");
  open_ = false;
}
