#pragma once

#include <QSqlDatabase>
#include <QString>

// The ledger's tables, and the steps that bring a file of any older version to the current one.
namespace LedgerSchema {

// The version this program writes (PRAGMA user_version); 0 is a new, empty file.
constexpr int kVersion = 4;

// The file's version, or -1 with *error set when it cannot be read.
int version(QSqlDatabase &db, QString *error, QString *nativeCode = nullptr);

// Brings a file of an older version up to kVersion in one transaction; false (and the file
// unchanged) when a step fails.
bool migrate(QSqlDatabase &db, QString *error);

} // namespace LedgerSchema
