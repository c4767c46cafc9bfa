#include "validator/database_query.h"

#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <functional>
#include <sqlite3.h>

#include "metrics/utilities/exceptions.h"
#include "metrics/utilities/hex_string.h"

using Norvane::Utilities::Tools::HexStringHelper;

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

// The pieces a large value is written, compared or read in.
constexpr int kBlobPiece = 1 << 20;

// The failure of a call on SQLite's handle, as the driver's are told.
HistoryError HandleFailure(sqlite3* handle) {
  const QString text = QString::fromUtf8(sqlite3_errmsg(handle));
  return SqlFailure(
      QSqlError(QString(), text, QSqlError::StatementError, QString::number(sqlite3_extended_errcode(handle))));
}

sqlite3* Handle(QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  sqlite3* const* own = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                            ? static_cast<sqlite3* const*>(handle.constData())
                            : nullptr;
  if (!own || !*own) throw HistoryError(HistoryFault::Other, "the database driver gives no SQLite handle");
  return *own;
}

// Opens the row's value and hands it to the action a piece at a time
// (from, size of the piece, size of the value) while the action answers
// SQLITE_OK; SQLITE_DONE stops early, another answer is SQLite's failure.
void OnBlob(QSqlDatabase& db, const char* table, const char* column, qint64 row, bool writing,
            const std::function<int(sqlite3_blob*, int, int, int)>& action) {
  sqlite3* handle = Handle(db);
  sqlite3_blob* blob = nullptr;
  int status = sqlite3_blob_open(handle, "main", table, column, row, writing ? 1 : 0, &blob);
  const int total = status == SQLITE_OK ? sqlite3_blob_bytes(blob) : 0;
  for (int from = 0; status == SQLITE_OK && from < total; from += kBlobPiece)
    status = action(blob, from, std::min(kBlobPiece, total - from), total);
  if (status != SQLITE_OK && status != SQLITE_DONE) {
    const HistoryError failure = HandleFailure(handle);
    sqlite3_blob_close(blob);
    throw failure;
  }
  if (sqlite3_blob_close(blob) != SQLITE_OK) throw HandleFailure(handle);
}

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

void WriteBlob(QSqlDatabase& db, const char* table, const char* column, qint64 row, const std::string& bytes) {
  OnBlob(db, table, column, row, true, [&](sqlite3_blob* blob, int from, int size, int) {
    return sqlite3_blob_write(blob, bytes.data() + from, size, from);
  });
}

bool BlobEquals(QSqlDatabase& db, const char* table, const char* column, qint64 row, const std::string& bytes) {
  std::string piece(std::size_t(std::min<std::size_t>(kBlobPiece, bytes.size())), '\0');
  bool equal = false;
  OnBlob(db, table, column, row, false, [&](sqlite3_blob* blob, int from, int size, int total) {
    if (std::size_t(total) != bytes.size()) return int(SQLITE_DONE);
    const int read = sqlite3_blob_read(blob, piece.data(), size, from);
    if (read != SQLITE_OK) return read;
    equal = bytes.compare(std::size_t(from), std::size_t(size), piece.data(), std::size_t(size)) == 0;
    return equal ? int(SQLITE_OK) : int(SQLITE_DONE);
  });
  return equal;
}

// The pieces hold whole pairs of digits: a piece's size is even.  A text
// of other characters is no copy of the bytes.
bool HexTextEquals(QSqlDatabase& db, const char* table, const char* column, qint64 row, const std::string& bytes) {
  std::string piece(std::size_t(std::min<std::size_t>(kBlobPiece, bytes.size() * 2)), '\0');
  bool equal = false;
  OnBlob(db, table, column, row, false, [&](sqlite3_blob* blob, int from, int size, int total) {
    if (std::size_t(total) != bytes.size() * 2) return int(SQLITE_DONE);
    const int read = sqlite3_blob_read(blob, piece.data(), size, from);
    if (read != SQLITE_OK) return read;
    try {
      const std::string decoded = HexStringHelper::StringFromHexString(piece.substr(0, std::size_t(size)));
      equal = bytes.compare(std::size_t(from) / 2, decoded.size(), decoded) == 0;
    } catch (const Norvane::Utilities::Exceptions::TraceableException&) {
      equal = false;
    }
    return equal ? int(SQLITE_OK) : int(SQLITE_DONE);
  });
  return equal;
}

std::string ReadBlob(QSqlDatabase& db, const char* table, const char* column, qint64 row) {
  std::string bytes;
  OnBlob(db, table, column, row, false, [&](sqlite3_blob* blob, int from, int size, int total) {
    bytes.resize(std::size_t(total));
    return sqlite3_blob_read(blob, bytes.data() + from, size, from);
  });
  return bytes;
}
