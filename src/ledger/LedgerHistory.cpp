/*
 * Reads runs and submissions back out of the ledger through the connection each call is given, and
 * keeps no state between calls. Run queries share one column list that runOf() turns into a
 * LedgerRun by position. Submission listings get their text and values from prepareSubmissions(),
 * which leaves execution to its caller. runs() and submissions() return an empty list when a query
 * cannot be run, just as when there are no rows.
 */
#include "ledger/LedgerHistory.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace LedgerHistory {

namespace {

// runOf() reads these by index 0 to 9, so a change of order or number here must be made there too.
const QString kRunColumns =
    QStringLiteral("id, started_at, ended_at, front_end, session_file, site_url, record_file,"
                   " engine_count, success_count, failure_count");

// NULL becomes an invalid time, so a run with no recorded end does not appear to have ended in
// 1970.
QDateTime timeOf(const QVariant &value)
{
    return value.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(value.toLongLong());
}

LedgerRun runOf(const QSqlQuery &query)
{
    LedgerRun run;
    run.id = query.value(0).toLongLong();
    run.startedAt = timeOf(query.value(1));
    run.endedAt = timeOf(query.value(2));
    run.frontEnd = query.value(3).toString();
    run.sessionFile = query.value(4).toString();
    run.siteUrl = query.value(5).toString();
    run.recordFile = query.value(6).toString();
    run.engineCount = query.value(7).toInt();
    run.successCount = query.value(8).toInt();
    run.failureCount = query.value(9).toInt();
    return run;
}

} // namespace

QVector<LedgerRun> runs(QSqlDatabase db)
{
    QVector<LedgerRun> out;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT %1 FROM runs ORDER BY started_at DESC, id DESC")
                       .arg(kRunColumns))) {
        while (query.next())
            out.push_back(runOf(query));
    }
    return out;
}

std::optional<LedgerRun> run(QSqlDatabase db, qint64 id)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT %1 FROM runs WHERE id = ?").arg(kRunColumns));
    query.addBindValue(id);
    if (query.exec() && query.next())
        return runOf(query);
    return std::nullopt;
}

// Each condition with a placeholder adds its value in the same step, so the order of binding fits
// the text. With url "u" and engine "e" and no run, the conditions read "url = ? AND engine = ?",
// bound to "u" and "e". An empty filter returns false with nothing prepared unless askForAll is
// set.
bool prepareSubmissions(QSqlQuery &query, const QString &columns, const HistoryFilter &filter,
                        bool askForAll)
{
    // The text is fixed; only the values asked for are bound.
    QStringList where;
    QVariantList values;
    // 0 stands for no run asked for.
    if (filter.runId != 0) {
        where << QStringLiteral("run_id = ?");
        values << filter.runId;
    }
    if (!filter.url.isEmpty()) {
        where << QStringLiteral("url = ?");
        values << filter.url;
    }
    if (!filter.engine.isEmpty()) {
        // An engine alone is found through submissions_by_run_engine, a seek per run: every
        // row belongs to a run (a foreign key), so asking through the runs leaves none out.
        if (filter.runId == 0 && filter.url.isEmpty())
            where << QStringLiteral("run_id IN (SELECT id FROM runs)");
        where << QStringLiteral("engine = ?");
        values << filter.engine;
    }
    if (where.isEmpty() && !askForAll)
        return false;
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM submissions");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // A run asked for alone is listed in id order; anything else comes newest first, with the id
    // settling equal times.
    sql += filter.runId != 0 && filter.url.isEmpty() && filter.engine.isEmpty()
        ? QStringLiteral(" ORDER BY id")
        : QStringLiteral(" ORDER BY decided_at DESC, id DESC");
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return true;
}

QVector<LedgerSubmission> submissions(QSqlDatabase db, const HistoryFilter &filter)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    QVector<LedgerSubmission> out;
    // The columns are read below by index 0 to 15 in this order.
    if (!prepareSubmissions(query,
                            QStringLiteral("id, run_id, engine, method, address, url, lastmod,"
                                           " batch_size, outcome, http_status, reason, failure,"
                                           " time_ms, body_size, answer_size, decided_at"),
                            filter, true))
        return out;
    if (!query.exec())
        return out;
    while (query.next()) {
        LedgerSubmission row;
        row.id = query.value(0).toLongLong();
        row.runId = query.value(1).toLongLong();
        row.engine = query.value(2).toString();
        row.method = query.value(3).toString();
        row.address = query.value(4).toString();
        row.url = query.value(5).toString();
        row.lastmod = query.value(6).toString();
        row.batchSize = query.value(7).toInt();
        row.outcome = query.value(8).toString();
        row.httpStatus = query.value(9).toInt();
        row.reason = query.value(10).toString();
        row.failure = query.value(11).toString();
        row.timeMs = query.value(12).toLongLong();
        row.bodySize = query.value(13).toLongLong();
        row.answerSize = query.value(14).toLongLong();
        row.decidedAt = timeOf(query.value(15));
        out.push_back(row);
    }
    return out;
}

std::optional<QStringList> enginesToRetry(QSqlDatabase db, qint64 runId)
{
    // Tells an unknown run, which gives nothing, from a known one without unsuccessful rows, which
    // gives an empty list.
    if (!run(db, runId))
        return std::nullopt;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Engines come in order of their first unsuccessful row: failures of B at id 4, A at 6 and B
    // at 9 give B, A.
    query.prepare(QStringLiteral("SELECT engine FROM submissions WHERE run_id = ?"
                                 " AND outcome <> 'Success' GROUP BY engine ORDER BY MIN(id)"));
    query.addBindValue(runId);
    if (!query.exec())
        return std::nullopt;
    QStringList out;
    while (query.next())
        out << query.value(0).toString();
    return out;
}

} // namespace LedgerHistory
