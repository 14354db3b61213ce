#pragma once

#include "ledger/LedgerRows.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVector>

// The submissions of a batch into the ledger: rows go in chunks of kChunk by one statement each,
// the rest one by one. Each statement is prepared once per connection, when first needed.
class LedgerInsert
{
public:
    static constexpr int kChunk = 16;

    explicit LedgerInsert(const QSqlDatabase &db);

    bool isPrepared() const { return m_prepared; }
    // Inside the caller's transaction; false with what went wrong.
    bool insert(qint64 runId, const QVector<LedgerSubmission> &rows, QString *error);
    QString lastError() const;

private:
    bool exec(QSqlQuery &query, qint64 runId, const LedgerSubmission *rows, int count,
              QString *error);

    QSqlQuery m_one;
    QSqlQuery m_chunk;
    bool m_prepared = false;
    bool m_chunkPrepared = false;
};
