#pragma once
// Statements and transactions of the database thread whose failures are
// raised as HistoryErrors of their kind (locked, cannot be written, full,
// damaged), so that the user hears the cause.  Every value reaches SQLite
// through a bound placeholder.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include "validator/history_fault.h"

// The failure as the user must hear it: its kind and the database's text.
HistoryError SqlFailure(const QSqlError& error);

// A prepared statement on the connection.
QSqlQuery Prepared(QSqlDatabase& db, const QString& statement);
void Execute(QSqlQuery& query);

// Begins on construction; rolls back unless committed.  A writing
// transaction takes the write lock at once (BEGIN IMMEDIATE), so that it
// waits out the busy time of another program's lock instead of failing at
// its first write (SQLite does not wait to turn a read lock into a write
// lock).
class Transaction {
 public:
  enum Kind { Reading, Writing };
  Transaction(QSqlDatabase& db, Kind kind);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  QSqlDatabase& db_;
  bool open_ = false;
};
