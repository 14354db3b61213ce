#pragma once

#include "ledger/LedgerRows.h"
#include "record/RunRecordEntry.h"

#include <QObject>
#include <QTimer>
#include <QVector>

#include <functional>

class Ledger;

// Writes one run into the ledger as its engines are decided: rows gather for a moment and go
// in a transaction a batch, so a run killed midway keeps every batch written. A ledger that
// cannot be written never stops the run: the rows wait for the next batch, and the first
// failure is told once.
class LedgerWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBatchMs = 200;
    static constexpr int kBatchRows = 512;

    using Clock = std::function<QDateTime()>;

    // run holds the start, front end, session, site and record file; the ledger outlives the
    // writer.
    LedgerWriter(Ledger &ledger, const LedgerRun &run, QObject *parent = nullptr, Clock clock = {});
    ~LedgerWriter() override;

    // One engine decided.
    void add(const RunRecordEntry &entry);
    // Writes the rows gathered so far now (the run has ended or stopped); false when they
    // could not be written and wait for the next batch.
    bool writePending() { return flush(); }
    // The run is over: its end and the rows still waiting are written now; nothing after.
    void finish();

    // The run's row in the ledger; 0 while it could not be written.
    qint64 runId() const { return m_run.id; }

Q_SIGNALS:
    // The history of this run could not be kept (told once).
    void failed(const QString &message);

private:
    bool flush();
    void fail(const QString &message);

    Ledger &m_ledger;
    LedgerRun m_run;
    Clock m_clock;
    QVector<LedgerSubmission> m_pending;
    QTimer m_batch;
    int m_flushAt = kBatchRows;
    bool m_writeFailed = false;
    bool m_failed = false;
    bool m_finished = false;
};
