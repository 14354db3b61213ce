#pragma once

#include <QSqlDatabase>

// The write-ahead log of the ledger's connection.
namespace LedgerLog {

// Closing the connection leaves the log for the next open instead of writing it back into the
// file: that costs two syncs, a delete and a new log each run. The file stays whole at any
// moment either way; the log is written back once it has grown (SQLite's own checkpoint). False
// when SQLite's library cannot be reached from here: closing then writes it back as before.
bool leaveAtClose(const QSqlDatabase &db);

} // namespace LedgerLog
