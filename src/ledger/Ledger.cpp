/*
 * Opens the history database and writes runs to it. The constructor calls open() and, depending on
 * the result, sets a damaged file aside and opens anew, reopens read-only, or gives up; the
 * outcome stays in m_opened, which beginRun() and write() check first. A caller gets a row id from
 * beginRun() and passes it in run.id to write(), which adds submissions and refreshes the run's
 * totals together. The two prepared statements are made at the first write() and must go before
 * the connection does, which close() sees to.
 */
#include "ledger/Ledger.h"

#include "ledger/LedgerImport.h"
#include "ledger/LedgerInsert.h"
#include "ledger/LedgerLog.h"
#include "ledger/LedgerSchema.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// SQLite's result codes for a file that is no database, or a damaged one.
const QString kNotADatabase = QStringLiteral("26");
const QString kCorrupt = QStringLiteral("11");

// Qt keeps connections by name for the whole process; a new number per call stops a second Ledger
// from replacing the first one's connection.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("quorvane-ledger-%1").arg(counter.fetchAndAddRelaxed(1));
}

// An invalid time, such as the end of a run still going, is stored as NULL and not as a number.
QVariant msOrNull(const QDateTime &time)
{
    return time.isValid() ? QVariant(time.toMSecsSinceEpoch())
                          : QVariant(QMetaType::fromType<qint64>());
}

bool execSql(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

} // namespace

Ledger::Ledger(const QString &dataDirectory)
    : m_dataDirectory(dataDirectory)
    , m_path(dataDirectory + fileName())
    , m_connection(nextConnectionName())
{
    QString error;
    QString code;
    Found found = open(false, &error, &code);
    QString note;
    // Codes are compared as text because nativeErrorCode() returns a string. If the rename in
    // setAside() fails, the second open() meets the same file, and the ledger ends as unavailable.
    if (found == Found::Failed && (code == kNotADatabase || code == kCorrupt)) {
        setAside();
        note = QStringLiteral("The history file was damaged: it was set aside and a new one "
                              "begun.");
        found = open(false, &error, &code);
    }
    if (found == Found::Newer) {
        // A read-only open() returns before it compares versions, so this cannot come back as
        // Newer.
        found = open(true, &error, &code);
        note = QStringLiteral("The history file was written by a newer version of Quorvane: "
                              "it is shown, but no run is added to it.");
    }
    if (found == Found::Failed) {
        close();
        m_opened = {State::Unavailable,
                    QStringLiteral("The history could not be kept: %1").arg(error)};
        return;
    }
    // Set last, because each open() resets m_opened.
    m_opened.message = note;
    if (m_opened.state == State::Writable)
        LedgerImport::importRecords(database(), m_dataDirectory);
}

Ledger::~Ledger()
{
    close();
}

QSqlDatabase Ledger::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

// Both pointers must be non-null: failed() writes through them unchecked.
Ledger::Found Ledger::open(bool readOnly, QString *error, QString *nativeCode)
{
    close();
    m_opened = {};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // A lock held by another program is waited for briefly: the run must not stall on it.
    db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=250;QSQLITE_OPEN_READONLY")
                                  : QStringLiteral("QSQLITE_BUSY_TIMEOUT=250"));
    const auto failed = [&](const QSqlError &sqlError) {
        *error = sqlError.text();
        *nativeCode = sqlError.nativeErrorCode();
        return Found::Failed;
    };
    if (!db.open())
        return failed(db.lastError());
    const int version = LedgerSchema::version(db, error, nativeCode);
    if (version < 0)
        return Found::Failed;
    if (readOnly) {
        m_opened.state = State::ReadOnly;
        return Found::Ok;
    }
    if (version > LedgerSchema::kVersion)
        return Found::Newer;
    {
        QSqlQuery wal(db);
        if (!wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            return failed(wal.lastError());
    }
    // In WAL mode NORMAL keeps every committed batch through a crash of the program; a crash
    // of the machine may lose the last batches, never the file's consistency.
    execSql(db, QStringLiteral("PRAGMA synchronous=NORMAL"), nullptr);
    LedgerLog::leaveAtClose(db);
    execSql(db, QStringLiteral("PRAGMA foreign_keys=ON"), nullptr);
    // A statement of many rows keeps its undo in memory, not in a temporary file per batch.
    execSql(db, QStringLiteral("PRAGMA temp_store=MEMORY"), nullptr);
    if (version < LedgerSchema::kVersion) {
        if (!LedgerSchema::migrate(db, error)) {
            // No code means no damage to the constructor: a failed migration leaves the file in
            // place instead of setting it aside.
            nativeCode->clear();
            return Found::Failed;
        }
        // A step that builds an index over many rows leaves a log as large: every later
        // opening would read all of it again, so it is written back and emptied now, once.
        // A new file's log holds only its tables.
        if (version > 0)
            execSql(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), nullptr);
    }
    m_opened.state = State::Writable;
    return Found::Ok;
}

void Ledger::close()
{
    // Statements hold on to the connection, so they go first.
    m_insert.reset();
    m_update.reset();
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        // The inner scope ends this handle before removeDatabase(), which must not run while a
        // handle or query still uses the connection.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void Ledger::setAside()
{
    close();
    const QString aside = m_path + QStringLiteral(".corrupt-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // SQLite finds a log by the database's name plus "-wal", so the log takes the same new name
    // and its data stays reachable.
    QFile::rename(m_path, aside);
    // The log and index belong to the file set aside, not to the new one.
    QFile::rename(m_path + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
    QFile::remove(m_path + QStringLiteral("-shm"));
}

std::optional<qint64> Ledger::beginRun(const LedgerRun &run, QString *error)
{
    if (!isWritable()) {
        if (error)
            *error = m_opened.message;
        return std::nullopt;
    }
    QSqlQuery query(database());
    query.prepare(QStringLiteral(
        "INSERT INTO runs (started_at, ended_at, front_end, session_file, site_url, record_file,"
        " engine_count, success_count, failure_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(run.startedAt.toMSecsSinceEpoch());
    query.addBindValue(msOrNull(run.endedAt));
    query.addBindValue(ledgerText(run.frontEnd));
    query.addBindValue(ledgerText(run.sessionFile));
    query.addBindValue(ledgerText(run.siteUrl));
    query.addBindValue(run.recordFile.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                : QVariant(run.recordFile));
    query.addBindValue(run.engineCount);
    query.addBindValue(run.successCount);
    query.addBindValue(run.failureCount);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    return query.lastInsertId().toLongLong();
}

bool Ledger::write(const LedgerRun &run, const QVector<LedgerSubmission> &rows, QString *error)
{
    if (!isWritable()) {
        if (error)
            *error = m_opened.message;
        return false;
    }
    QSqlDatabase db = database();
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    if (!m_insert) {
        m_insert = std::make_unique<LedgerInsert>(db);
        m_update = std::make_unique<QSqlQuery>(db);
        if (!m_insert->isPrepared()
            || !m_update->prepare(
                QStringLiteral("UPDATE runs SET ended_at = ?, engine_count = ?, success_count = ?,"
                               " failure_count = ? WHERE id = ?"))) {
            // The update is prepared only if the insert was, so the error is taken from whichever
            // of the two failed.
            if (error)
                *error =
                    m_insert->isPrepared() ? m_update->lastError().text() : m_insert->lastError();
            // Both are dropped, so the next write() prepares them afresh instead of using a
            // half-ready pair.
            m_insert.reset();
            m_update.reset();
            db.rollback();
            return false;
        }
    }
    // Rows go in before the totals; if either step fails, the rollback below undoes both, so
    // counts and rows stay in step.
    bool ok = m_insert->insert(run.id, rows, error);
    if (ok) {
        QSqlQuery &update = *m_update;
        // run carries totals, not increments: with successCount 3 in one call and 5 in the next,
        // the row ends at 5.
        update.bindValue(0, msOrNull(run.endedAt));
        update.bindValue(1, run.engineCount);
        update.bindValue(2, run.successCount);
        update.bindValue(3, run.failureCount);
        update.bindValue(4, run.id);
        ok = update.exec();
        if (!ok && error)
            *error = update.lastError().text();
    }
    if (ok && db.commit())
        return true;
    // Only a failed commit is reported here; the earlier steps were given error themselves.
    if (ok && error)
        *error = db.lastError().text();
    db.rollback();
    return false;
}
