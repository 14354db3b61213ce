#pragma once

#include "ledger/LedgerRows.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>

#include <optional>

// The questions asked of the ledger: past runs, what each engine said, and what to send again.
// Every value asked for is a bound parameter.
namespace LedgerHistory {

// Every run, newest first.
QVector<LedgerRun> runs(QSqlDatabase db);
std::optional<LedgerRun> run(QSqlDatabase db, qint64 id);

// The submissions the filter asks for: a run's in the order decided, others newest first.
QVector<LedgerSubmission> submissions(QSqlDatabase db, const HistoryFilter &filter);

// The same question with other columns, prepared with its values bound; false when the filter
// asks for nothing or the statement cannot be prepared.
bool prepareSubmissions(QSqlQuery &query, const QString &columns, const HistoryFilter &filter,
                        bool askForAll);

// The engines of a run that did not succeed (failed, stopped or not sent), each once, in the
// order decided; nothing when the run is not in the ledger.
std::optional<QStringList> enginesToRetry(QSqlDatabase db, qint64 runId);

} // namespace LedgerHistory
