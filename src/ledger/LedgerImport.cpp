/*
 * Fills the ledger from run record files and converts between the two forms of a submission.
 * importRecords lists the record files, skips those whose names the runs table already holds, and
 * hands each remaining one to importOne, which writes one run and its submissions in a single
 * transaction. submissionOf and entryOf translate between a record entry and a ledger row;
 * LedgerWriter uses submissionOf too, for runs in progress.
 */
#include "ledger/LedgerImport.h"

#include "record/RunRecordFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

namespace LedgerImport {

namespace {

// When the query fails the set is merely empty and every file is tried; the unique index on
// record_file then refuses a second row for the same name and importOne rolls back.
QSet<QString> knownRecords(QSqlDatabase &db)
{
    QSet<QString> known;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT record_file FROM runs WHERE record_file IS NOT NULL"))) {
        while (query.next())
            known.insert(query.value(0).toString());
    }
    return known;
}

// A record does not hold the profile: the page is taken from the address where the request
// names it (as the IndexNow engines' "url=" does).
QString pageOf(const QString &address)
{
    // An address ending in "?url=a%2Fb" gives "a/b"; one without that parameter gives an empty
    // text.
    const QUrl url(address);
    const QUrlQuery query(url);
    return query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
}

bool importOne(QSqlDatabase &db, const QFileInfo &file, const QVector<RunRecordEntry> &entries)
{
    // The record's name is its run's local start time.
    QDateTime started =
        QDateTime::fromString(file.completeBaseName(), QStringLiteral("yyyy-MM-ddTHH-mm-ss.zzz"));
    // The file's last change serves as the run's end and, further down, as the decision time of
    // each of its submissions.
    const QDateTime ended = file.lastModified();
    // completeBaseName drops only the last suffix, so the dot before the milliseconds survives for
    // the parse. A name that is no such time makes the run start when it ended.
    if (!started.isValid())
        started = ended;
    int successes = 0;
    for (const RunRecordEntry &entry : entries)
        successes += entry.outcome == RunRecordEntry::kSuccess ? 1 : 0;

    // The run and its rows go in together or not at all: a run stored without its rows would make
    // its file count as known and be skipped from then on.
    if (!db.transaction())
        return false;
    QSqlQuery run(db);
    run.prepare(QStringLiteral("INSERT INTO runs (started_at, ended_at, record_file, engine_count,"
                               " success_count, failure_count) VALUES (?, ?, ?, ?, ?, ?)"));
    run.addBindValue(started.toMSecsSinceEpoch());
    run.addBindValue(ended.toMSecsSinceEpoch());
    run.addBindValue(file.fileName());
    run.addBindValue(int(entries.size()));
    run.addBindValue(successes);
    // Whatever is not a success counts as a failure, so the two always add up to engine_count: 10
    // entries with 7 successes store 3.
    run.addBindValue(int(entries.size()) - successes);
    bool ok = run.exec();
    const qint64 runId = run.lastInsertId().toLongLong();
    QSqlQuery insert(db);
    // Once ok is false the steps after it are skipped, so runId is used only after the run's row
    // went in.
    ok = ok
        && insert.prepare(QStringLiteral(
            "INSERT INTO submissions (run_id, engine, method, address, url, outcome, http_status,"
            " reason, failure, time_ms, body_size, answer_size, decided_at)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; ok && i < entries.size(); ++i) {
        const LedgerSubmission row =
            submissionOf(entries.at(i), pageOf(entries.at(i).address), ended);
        // The order must match the column list above, since values are bound by position. lastmod
        // and batch_size are not listed and take the table's defaults.
        const QVariantList values = {runId,
                                     row.engine,
                                     row.method,
                                     row.address,
                                     row.url,
                                     row.outcome,
                                     row.httpStatus,
                                     row.reason,
                                     row.failure,
                                     row.timeMs,
                                     row.bodySize,
                                     row.answerSize,
                                     row.decidedAt.toMSecsSinceEpoch()};
        for (int v = 0; v < values.size(); ++v)
            insert.bindValue(v,
                             values.at(v).typeId() == QMetaType::QString
                                 ? ledgerText(values.at(v).toString())
                                 : values.at(v));
        ok = insert.exec();
    }
    if (ok && db.commit())
        return true;
    // Reached after a failed row or a failed commit; the file's name is then not in the ledger, so
    // the next import tries it again.
    db.rollback();
    return false;
}

} // namespace

// The url and the time come from the caller. The ids, lastmod and batchSize keep the struct's
// defaults, so a batch size of 1 is assumed.
LedgerSubmission submissionOf(const RunRecordEntry &entry, const QString &url,
                              const QDateTime &decidedAt)
{
    LedgerSubmission row;
    row.engine = entry.engine;
    row.method = entry.method;
    row.address = entry.address; // masked by the recorder
    row.url = url;
    row.outcome = entry.outcome;
    row.httpStatus = entry.httpStatus;
    row.reason = entry.reason;
    row.failure = entry.failure;
    row.timeMs = entry.timeMs;
    row.bodySize = entry.bodySize;
    row.answerSize = entry.answerSize;
    row.decidedAt = decidedAt;
    return row;
}

// The page, the decision time, lastmod, the batch size and the ids have no place in an entry and
// are dropped.
RunRecordEntry entryOf(const LedgerSubmission &row)
{
    RunRecordEntry entry;
    entry.engine = row.engine;
    entry.method = row.method;
    entry.address = row.address;
    entry.bodySize = row.bodySize;
    entry.outcome = row.outcome;
    entry.httpStatus = row.httpStatus;
    entry.reason = row.reason;
    entry.failure = row.failure;
    entry.timeMs = row.timeMs;
    entry.answerSize = row.answerSize;
    return entry;
}

int importRecords(QSqlDatabase db, const QString &dataDirectory)
{
    const QDir runs(RunRecordFile::directory(dataDirectory));
    // Sorting by name puts files named by their start time in order, so older runs are inserted
    // first.
    const QFileInfoList files =
        runs.entryInfoList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return 0;
    const QSet<QString> known = knownRecords(db);
    int imported = 0;
    for (const QFileInfo &file : files) {
        // Only the name is compared: a file that changes after its import is not read again.
        if (known.contains(file.fileName()))
            continue;
        const auto entries = RunRecordFile::read(file.filePath());
        if (entries && importOne(db, file, *entries))
            ++imported;
    }
    return imported;
}

} // namespace LedgerImport
