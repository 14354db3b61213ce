#pragma once

#include "ledger/LedgerRows.h"
#include "submit/BatchAnswer.h"
#include "submit/BatchForm.h"
#include "submit/BatchPlan.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class Inet;
class Ledger;
struct RequestResult;

// One page to send: its address and the lastmod its sitemap gave (empty when none).
struct PageToSend {
    QString url;
    QString lastmod;
};

// An engine that takes pages in batches.
struct BatchEngine {
    QString name;
    BatchForm form;
};

// What became of one batch of one engine, as the windows and the command line show it.
struct PagesBatchResult {
    QString engine;
    int batch = 0; // 1-based; 0 for an engine that sent nothing
    int batches = 0;
    int size = 0; // pages the batch carried
    BatchAnswer::Outcome outcome = BatchAnswer::Outcome::BatchFailed;
    int httpStatus = 0;
    int tries = 0;
    QString reason; // what the answer means, the key masked
    QString phrase; // the server's reason phrase, as it came
    QString address; // the key masked
    bool waiting = false; // a wait before the next try, not the batch's end
    qint64 waitMs = 0;
};

// Sends the pages to each engine in batches, one request at a time, waits through a rate
// limit within the time-out budget, and keeps every page's answer in the ledger, one
// transaction a batch.
class PagesSubmission : public QObject
{
    Q_OBJECT
public:
    // Starts a wait of ms and calls done when it is over; replaced in tests.
    using Waiter = std::function<void(qint64 ms, std::function<void()> done)>;
    using Clock = std::function<QDateTime()>;

    // ledger may be null (nothing kept); run is the ledger's run the rows belong to, begun at
    // the first write when its id is 0.
    PagesSubmission(Inet &inet, Ledger *ledger, const LedgerRun &run, QObject *parent = nullptr);

    void setWaiter(Waiter waiter) { m_waiter = std::move(waiter); }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Waiting time one batch may spend on rate limits.
    void setBudgetMs(qint64 ms) { m_budgetMs = ms; }

    // values carry host, key and key location; their urls are ignored.
    void start(const QList<BatchEngine> &engines, const BatchValues &values,
               const QList<PageToSend> &pages);
    bool isRunning() const { return m_running; }
    // Ends the run where it stands: the batch in flight is cancelled and kept as stopped, the
    // batches never sent are kept as not sent, and finished() follows.
    void stop();
    bool wasStopped() const { return m_stopped; }

Q_SIGNALS:
    // A batch goes out (again, after a wait); reason and outcome are not yet known.
    void batchStarted(const PagesBatchResult &batch);
    void batchEnded(const PagesBatchResult &result);
    // A ledger write failed; said once a run.
    void ledgerFailed(const QString &message);
    void finished();

private:
    void nextEngine();
    void send();
    void onFinished(const RequestResult &result);
    void keep(const PagesBatchResult &result);
    // Writes the rows that wait and the run's counts; the rows stay waiting when it fails.
    void flush();
    PagesBatchResult current() const;
    void end();
    QString masked(QString text) const;

    Inet &m_inet;
    Ledger *m_ledger;
    LedgerRun m_run;
    Waiter m_waiter;
    Clock m_clock;
    qint64 m_budgetMs = 60 * 1000;
    QList<BatchEngine> m_engines;
    BatchValues m_values;
    QList<PageToSend> m_pages;
    QList<BatchPlan::Slice> m_slices;
    qsizetype m_engine = -1;
    qsizetype m_slice = 0;
    int m_tries = 0;
    qint64 m_waitedMs = 0;
    bool m_running = false;
    bool m_sending = false;
    bool m_waiting = false; // between a rate-limited try and the next
    bool m_stopped = false;
    bool m_ledgerFailed = false;
    qint64 m_bodySize = 0;
    QVector<LedgerSubmission> m_pending;
};
