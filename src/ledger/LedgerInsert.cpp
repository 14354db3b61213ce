/*
 * Writes submissions through two prepared statements, one for a single row and one for a full
 * chunk. insert sends full chunks first and the remainder row by row, and exec binds the values by
 * placeholder name. The statement text, the list of names and the binding share one numbering of
 * rows and columns, so a new column must be added to all of them and to kColumns. No transaction
 * is opened here; the caller holds it.
 */
#include "ledger/LedgerInsert.h"

#include <QSqlError>
#include <QStringList>
#include <QVariant>

namespace {

// Must equal the number of columns listed in statement() and bound in exec(). A chunk of 16 rows
// thus carries 240 parameters, and SQLite limits how many one statement may have.
constexpr int kColumns = 15;

// For two rows the values read (:r0c0,…,:r0c14),(:r1c0,…,:r1c14).
QString statement(int rows)
{
    QString sql = QStringLiteral(
        "INSERT INTO submissions (run_id, engine, method, address, url, lastmod, batch_size,"
        " outcome, http_status, reason, failure, time_ms, body_size, answer_size, decided_at)"
        " VALUES ");
    for (int r = 0; r < rows; ++r) {
        sql += r == 0 ? QStringLiteral("(") : QStringLiteral(",(");
        for (int c = 0; c < kColumns; ++c)
            sql += QStringLiteral("%1:r%2c%3")
                       .arg(c == 0 ? QString() : QStringLiteral(","))
                       .arg(r)
                       .arg(c);
        sql += u')';
    }
    return sql;
}

// The placeholders' names, made once: binding by name finds them without building a name.
const QStringList &names()
{
    // Row after row, so the name of row r, column c is at r * kColumns + c: ":r2c3" is at 33.
    static const QStringList list = [] {
        QStringList out;
        for (int r = 0; r < LedgerInsert::kChunk; ++r) {
            for (int c = 0; c < kColumns; ++c)
                out << QStringLiteral(":r%1c%2").arg(r).arg(c);
        }
        return out;
    }();
    return list;
}

} // namespace

LedgerInsert::LedgerInsert(const QSqlDatabase &db)
    : m_one(db)
    , m_chunk(db)
{
    m_prepared = m_one.prepare(statement(1));
}

QString LedgerInsert::lastError() const
{
    return m_one.lastError().isValid() ? m_one.lastError().text() : m_chunk.lastError().text();
}

bool LedgerInsert::insert(qint64 runId, const QVector<LedgerSubmission> &rows, QString *error)
{
    // With 35 rows, two chunks bring at to 32 and the last three go singly, in the order given.
    int at = 0;
    // The statement of many rows only once a batch needs it: a short run never does.
    if (rows.size() >= kChunk && !m_chunkPrepared) {
        // On failure m_chunkPrepared stays false, so the next large batch prepares again.
        if (!m_chunk.prepare(statement(kChunk))) {
            if (error)
                *error = m_chunk.lastError().text();
            return false;
        }
        m_chunkPrepared = true;
    }
    for (; at + kChunk <= rows.size(); at += kChunk) {
        // Chunks already executed stay in the open transaction when a later one fails; the caller
        // has to roll back to undo them.
        if (!exec(m_chunk, runId, rows.constData() + at, kChunk, error))
            return false;
    }
    for (; at < rows.size(); ++at) {
        if (!exec(m_one, runId, rows.constData() + at, 1, error))
            return false;
    }
    return true;
}

bool LedgerInsert::exec(QSqlQuery &query, qint64 runId, const LedgerSubmission *rows, int count,
                        QString *error)
{
    const QStringList &name = names();
    for (int r = 0; r < count; ++r) {
        const LedgerSubmission &row = rows[r];
        // Points at the row's first name: row 2 starts at 30. A single row uses only the r0 names,
        // which are the ones m_one has.
        const QString *n = name.constData() + r * kColumns;
        // The run comes from the argument; row.runId is not read. Each placeholder is bound anew
        // on each call, so nothing is left from the previous rows.
        query.bindValue(n[0], runId);
        query.bindValue(n[1], ledgerText(row.engine));
        query.bindValue(n[2], ledgerText(row.method));
        query.bindValue(n[3], ledgerText(row.address));
        query.bindValue(n[4], ledgerText(row.url));
        query.bindValue(n[5], ledgerText(row.lastmod));
        query.bindValue(n[6], row.batchSize);
        query.bindValue(n[7], ledgerText(row.outcome));
        query.bindValue(n[8], row.httpStatus);
        query.bindValue(n[9], ledgerText(row.reason));
        query.bindValue(n[10], ledgerText(row.failure));
        query.bindValue(n[11], row.timeMs);
        query.bindValue(n[12], row.bodySize);
        query.bindValue(n[13], row.answerSize);
        query.bindValue(n[14], row.decidedAt.toMSecsSinceEpoch());
    }
    if (query.exec())
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}
