#pragma once
// Statements and transactions of the database thread whose failures are
// raised as HistoryErrors of their kind (locked, cannot be written, full,
// damaged), so that the user hears the cause.  Every value reaches SQLite
// through a bound placeholder.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <string>

#include "validator/history_fault.h"

// The failure as the user must hear it: its kind and the database's text.
HistoryError SqlFailure(const QSqlError& error);

// A prepared statement on the connection.
QSqlQuery Prepared(QSqlDatabase& db, const QString& statement);
void Execute(QSqlQuery& query);

// A profile's bytes in a row's column, through SQLite's own handle on the
// connection a piece at a time, so that neither side holds a second copy
// of a large value: written into a value of that size (made with
// zeroblob), compared with the bytes, read whole.
void WriteBlob(QSqlDatabase& db, const char* table, const char* column, qint64 row, const std::string& bytes);
bool BlobEquals(QSqlDatabase& db, const char* table, const char* column, qint64 row, const std::string& bytes);
// Whether the row's value is the bytes as hexadecimal text (digits in
// either case), read a piece at a time.
bool HexTextEquals(QSqlDatabase& db, const char* table, const char* column, qint64 row, const std::string& bytes);
std::string ReadBlob(QSqlDatabase& db, const char* table, const char* column, qint64 row);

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
