#include "ledger/LedgerSchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace LedgerSchema {

namespace {

// Step n takes a file of version n - 1 to version n. Steps are never edited once released:
// a change is a new step.
const QStringList &step(int n)
{
    static const QList<QStringList> steps = {
        {
            QStringLiteral("CREATE TABLE runs ("
                           " id INTEGER PRIMARY KEY,"
                           " started_at INTEGER NOT NULL," // ms since the epoch, UTC
                           " ended_at INTEGER,"
                           " front_end TEXT NOT NULL DEFAULT '',"
                           " session_file TEXT NOT NULL DEFAULT '',"
                           " site_url TEXT NOT NULL DEFAULT '',"
                           " record_file TEXT,"
                           " engine_count INTEGER NOT NULL DEFAULT 0,"
                           " success_count INTEGER NOT NULL DEFAULT 0,"
                           " failure_count INTEGER NOT NULL DEFAULT 0)"),
            QStringLiteral("CREATE UNIQUE INDEX runs_by_record ON runs(record_file)"),
            QStringLiteral("CREATE INDEX runs_by_start ON runs(started_at)"),
            QStringLiteral("CREATE TABLE submissions ("
                           " id INTEGER PRIMARY KEY,"
                           " run_id INTEGER NOT NULL REFERENCES runs(id),"
                           " engine TEXT NOT NULL,"
                           " method TEXT NOT NULL DEFAULT '',"
                           " address TEXT NOT NULL DEFAULT '',"
                           " url TEXT NOT NULL DEFAULT '',"
                           " lastmod TEXT NOT NULL DEFAULT '',"
                           " batch_size INTEGER NOT NULL DEFAULT 1,"
                           " outcome TEXT NOT NULL,"
                           " http_status INTEGER NOT NULL DEFAULT 0,"
                           " reason TEXT NOT NULL DEFAULT '',"
                           " failure TEXT NOT NULL DEFAULT '',"
                           " time_ms INTEGER NOT NULL DEFAULT 0,"
                           " body_size INTEGER NOT NULL DEFAULT 0,"
                           " answer_size INTEGER NOT NULL DEFAULT 0,"
                           " decided_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX submissions_by_url ON submissions(url)"),
            QStringLiteral("CREATE INDEX submissions_by_engine ON submissions(engine)"),
            QStringLiteral("CREATE INDEX submissions_by_run ON submissions(run_id)"),
        },
        {
            // The last acceptance of a page by an engine, asked once per page.
            QStringLiteral("CREATE INDEX submissions_by_url_engine"
                           " ON submissions(url, engine, decided_at)"),
        },
        {
            // A page's rows are found through submissions_by_url_engine, which begins with the
            // page: a second index on it only doubled the writing of every batch.
            QStringLiteral("DROP INDEX IF EXISTS submissions_by_url"),
        },
        {
            // A run of engines writes one row per engine, all of the site's one URL: an index
            // that begins with the engine, or with the URL and then the engine, took each row
            // in a leaf of its own, and a run wrote and read back a page per engine and index.
            // These two take a run's rows at their end: the run's own number first, or the URL
            // and then the time. The engine and answer in the second let "was this page
            // accepted?" pass over other engines' rows without reading the table.
            QStringLiteral("CREATE INDEX submissions_by_run_engine ON submissions(run_id, engine)"),
            QStringLiteral("CREATE INDEX submissions_by_url_time"
                           " ON submissions(url, decided_at, engine, http_status)"),
            QStringLiteral("DROP INDEX IF EXISTS submissions_by_engine"),
            QStringLiteral("DROP INDEX IF EXISTS submissions_by_run"),
            QStringLiteral("DROP INDEX IF EXISTS submissions_by_url_engine"),
        },
    };
    return steps.at(n - 1);
}

bool exec(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

} // namespace

int version(QSqlDatabase &db, QString *error, QString *nativeCode)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
        return query.value(0).toInt();
    if (error)
        *error = query.lastError().text();
    if (nativeCode)
        *nativeCode = query.lastError().nativeErrorCode();
    return -1;
}

bool migrate(QSqlDatabase &db, QString *error)
{
    // IMMEDIATE takes the write lock first, so two programs opening a new file at once do not
    // both create the tables.
    if (!exec(db, QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    const int from = version(db, error);
    bool ok = from >= 0;
    for (int n = from + 1; ok && n <= kVersion; ++n) {
        for (const QString &sql : step(n)) {
            if (!(ok = exec(db, sql, error)))
                break;
        }
    }
    // PRAGMA takes no bound value; the number is our own.
    if (ok && from < kVersion)
        ok = exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kVersion), error);
    if (ok && exec(db, QStringLiteral("COMMIT"), error))
        return true;
    exec(db, QStringLiteral("ROLLBACK"), nullptr);
    return false;
}

} // namespace LedgerSchema
