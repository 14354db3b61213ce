#pragma once

#include "ledger/LedgerRows.h"
#include "record/RunRecordEntry.h"

#include <QSqlDatabase>
#include <QString>

// Brings the run records (runs/*.jsonl) into the ledger: each record file once, by its name.
namespace LedgerImport {

// Imports every record in dataDirectory's runs/ that no run of the ledger names, each file in
// one transaction; a file that cannot be read is passed over. The number imported.
int importRecords(QSqlDatabase db, const QString &dataDirectory);

// A record line as the ledger keeps it; url is the page submitted.
LedgerSubmission submissionOf(const RunRecordEntry &entry, const QString &url,
                              const QDateTime &decidedAt);
// And back: the line a submission of the ledger stands for.
RunRecordEntry entryOf(const LedgerSubmission &row);

} // namespace LedgerImport
