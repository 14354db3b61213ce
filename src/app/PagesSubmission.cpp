/*
 * Sends the pages to one engine after another, a batch at a time, and hands decided batches to the
 * ledger. start() queues nextEngine(), which calls send(); the answer arrives in onFinished(),
 * which waits and sends again, moves to the next slice or goes on to the next engine. m_engine and
 * m_slice say where the run stands, while m_sending and m_waiting mark a batch still open. Both
 * the last engine and stop() leave through end().
 */
#include "app/PagesSubmission.h"

#include "core/Inet.h"
#include "core/SecretMask.h"
#include "ledger/Ledger.h"
#include "record/MaskedRequest.h"
#include "record/RunRecordEntry.h"

#include <QUrl>

PagesSubmission::PagesSubmission(Inet &inet, Ledger *ledger, const LedgerRun &run, QObject *parent)
    : QObject(parent)
    , m_inet(inet)
    , m_ledger(ledger)
    , m_run(run)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    // The timer is bound to this object, so a wait still running when the object is destroyed
    // never calls back.
    m_waiter = [this](qint64 ms, std::function<void()> done) {
        QTimer::singleShot(std::chrono::milliseconds(ms), this, std::move(done));
    };
    connect(&m_inet, &Inet::finished, this, &PagesSubmission::onFinished);
}

void PagesSubmission::start(const QList<BatchEngine> &engines, const BatchValues &values,
                            const QList<PageToSend> &pages)
{
    if (m_running)
        return;
    m_running = true;
    m_engines = engines;
    m_values = values;
    m_pages = pages;
    m_slices = BatchPlan::slices(pages.size());
    // nextEngine() advances before it reads, so its first call lands on engine 0.
    m_engine = -1;
    m_run.engineCount = int(engines.size());
    // Continued by a queued call, so the caller has connected before the first result.
    QTimer::singleShot(0, this, &PagesSubmission::nextEngine);
}

QString PagesSubmission::masked(QString text) const
{
    if (m_values.key.isEmpty())
        return text;
    // The key is passed percent-encoded, as it would stand in an address: a slash in it is sought
    // as %2F.
    return maskSecret(std::move(text), QString::fromLatin1(QUrl::toPercentEncoding(m_values.key)),
                      MaskedRequest::kMask);
}

void PagesSubmission::nextEngine()
{
    if (!m_running)
        return;
    ++m_engine;
    if (m_engine >= m_engines.size())
        return end();
    m_slice = 0;
    m_tries = 0;
    m_waitedMs = 0;
    const BatchEngine &engine = m_engines.at(m_engine);
    if (!engine.form.isUsable() || m_slices.isEmpty()) {
        PagesBatchResult none;
        none.engine = engine.name;
        none.reason =
            m_slices.isEmpty() ? tr("No pages to send.") : tr("The engine takes no batches.");
        Q_EMIT batchEnded(none);
        // Queued rather than called, so a row of engines without batches does not nest calls, and
        // a stop in between is seen by the check at the top.
        QTimer::singleShot(0, this, &PagesSubmission::nextEngine);
        return;
    }
    send();
}

void PagesSubmission::end()
{
    // Cleared first, so calls still queued to nextEngine() or send() return without doing
    // anything.
    m_running = false;
    // The run's end: a run without one reads as killed in the history.
    m_run.endedAt = m_clock();
    // Called even when no rows are pending, because the write also hands over the run with its end
    // time.
    flush();
    Q_EMIT finished();
}

void PagesSubmission::stop()
{
    if (!m_running)
        return;
    // A batch in flight or waiting through a rate limit has its pages kept as stopped.
    const bool inFlight = m_sending || m_waiting;
    if (inFlight) {
        if (m_sending)
            m_inet.Cancel();
        m_sending = false;
        m_waiting = false;
        PagesBatchResult stopped = current();
        stopped.outcome = BatchAnswer::Outcome::Stopped;
        stopped.reason = RunRecordEntry::kStoppedFailure;
        keep(stopped);
        Q_EMIT batchEnded(stopped);
    }
    // What the run never reached is said, not kept: those pages have no answer to remember.
    const qsizetype first = inFlight || m_engine < 0 ? m_engine + 1 : m_engine;
    // With a batch of engine 1 in flight, that engine has just been told and the loop begins at 2.
    // Between two of its batches it begins at 1, and before the first engine at 0.
    for (qsizetype e = first; e < m_engines.size(); ++e) {
        PagesBatchResult none;
        none.engine = m_engines.at(e).name;
        none.outcome = BatchAnswer::Outcome::Stopped;
        none.reason = RunRecordEntry::kNotSent;
        Q_EMIT batchEnded(none);
    }
    // Set before end(), whose finished() signal makes PagesRun choose its closing words.
    m_stopped = true;
    end();
}

// Needs m_engine and m_slice to point at a real batch. Slices count from 0 and batches from 1, so
// slice 0 is told as batch 1.
PagesBatchResult PagesSubmission::current() const
{
    PagesBatchResult out;
    out.engine = m_engines.at(m_engine).name;
    out.batch = int(m_slice + 1);
    out.batches = int(m_slices.size());
    out.size = int(m_slices.at(m_slice).count);
    out.tries = m_tries;
    out.address = masked(m_engines.at(m_engine).form.action);
    return out;
}

void PagesSubmission::send()
{
    m_waiting = false;
    if (!m_running)
        return;
    const BatchEngine &engine = m_engines.at(m_engine);
    const BatchPlan::Slice slice = m_slices.at(m_slice);
    BatchValues values = m_values;
    values.urls.clear();
    values.urls.reserve(slice.count);
    for (qsizetype i = slice.first; i < slice.first + slice.count; ++i)
        values.urls << m_pages.at(i).url;
    const QByteArray body = BatchForms::fill(engine.form.data, values);
    m_bodySize = body.size();
    // Counted before batchStarted goes out, so the first attempt reads as try 1.
    ++m_tries;
    Q_EMIT batchStarted(current());
    QString error;
    // Set before the call, as onFinished() drops an answer that comes while it is false.
    m_sending = true;
    // A request that could not begin brings no answer to wait for, so the batch is decided here
    // and the engine's other batches are given up.
    if (!m_inet.ExecuteUtf8(engine.form.action, QStringLiteral("POST"), body, &error,
                            BatchForms::kJsonContentType)) {
        m_sending = false;
        PagesBatchResult failed;
        failed.engine = engine.name;
        failed.batch = int(m_slice + 1);
        failed.batches = int(m_slices.size());
        failed.size = int(slice.count);
        failed.tries = m_tries;
        failed.outcome = BatchAnswer::Outcome::EndEngine;
        failed.reason = masked(error);
        failed.address = masked(engine.form.action);
        keep(failed);
        Q_EMIT batchEnded(failed);
        QTimer::singleShot(0, this, &PagesSubmission::nextEngine);
    }
}

void PagesSubmission::onFinished(const RequestResult &result)
{
    // With no batch in flight the answer is not for this run, as when it comes after a stop.
    if (!m_sending)
        return;
    m_sending = false;
    const BatchEngine &engine = m_engines.at(m_engine);
    const BatchPlan::Slice slice = m_slices.at(m_slice);
    // The waits of one batch share a budget: of 60000 ms with 20000 ms already waited, 40000 ms
    // are left for this verdict.
    const BatchAnswer::Verdict verdict =
        BatchAnswer::judge({result.status, result.retryAfter, result.date},
                           {m_tries, m_budgetMs - m_waitedMs, m_clock()});
    PagesBatchResult out;
    out.engine = engine.name;
    out.batch = int(m_slice + 1);
    out.batches = int(m_slices.size());
    out.size = int(slice.count);
    out.outcome = verdict.outcome;
    out.httpStatus = result.status;
    out.phrase = masked(result.reason);
    out.tries = m_tries;
    out.reason =
        masked(result.status <= 0 && !result.info.isEmpty() ? verdict.reason + u' ' + result.info
                                                            : verdict.reason);
    out.address = masked(engine.form.action);
    // A retry is told but not kept, so a batch enters the ledger with its final outcome alone.
    if (verdict.outcome == BatchAnswer::Outcome::Retry) {
        out.waiting = true;
        out.waitMs = verdict.waitMs;
        Q_EMIT batchEnded(out);
        m_waitedMs += verdict.waitMs;
        m_waiting = true;
        m_waiter(verdict.waitMs, [this] { send(); }); // send() does nothing once stopped
        return;
    }
    keep(out);
    Q_EMIT batchEnded(out);
    const bool more = verdict.outcome == BatchAnswer::Outcome::Accepted
        || verdict.outcome == BatchAnswer::Outcome::BatchFailed;
    if (more && m_slice + 1 < m_slices.size()) {
        // The next batch starts with its own tries and a full waiting budget.
        ++m_slice;
        m_tries = 0;
        m_waitedMs = 0;
        QTimer::singleShot(0, this, &PagesSubmission::send);
        return;
    }
    QTimer::singleShot(0, this, &PagesSubmission::nextEngine);
}

// Makes one row per page, all with the batch's outcome and time, while the run's counts rise by
// one per batch. It reads m_slice, so it must run before that moves on.
void PagesSubmission::keep(const PagesBatchResult &result)
{
    if (!m_ledger || !m_ledger->isWritable())
        return;
    const BatchPlan::Slice slice = m_slices.at(m_slice);
    const bool accepted = result.outcome == BatchAnswer::Outcome::Accepted;
    const bool stopped = result.outcome == BatchAnswer::Outcome::Stopped;
    const QDateTime now = m_clock();
    QVector<LedgerSubmission> rows;
    rows.reserve(slice.count);
    for (qsizetype i = slice.first; i < slice.first + slice.count; ++i) {
        LedgerSubmission row;
        row.runId = m_run.id;
        row.engine = result.engine;
        row.method = m_engines.at(m_engine).form.method;
        row.address = result.address;
        row.url = m_pages.at(i).url;
        row.lastmod = m_pages.at(i).lastmod;
        row.batchSize = result.size;
        row.outcome = accepted ? RunRecordEntry::kSuccess
            : stopped          ? RunRecordEntry::kStopped
                               : RunRecordEntry::kUnsuccess;
        if (stopped)
            row.failure = RunRecordEntry::kStoppedFailure;
        row.httpStatus = result.httpStatus;
        row.reason = result.reason;
        row.bodySize = m_bodySize;
        row.decidedAt = now;
        rows << row;
    }
    if (accepted)
        ++m_run.successCount;
    else
        ++m_run.failureCount;
    m_pending += rows;
    flush();
}

void PagesSubmission::flush()
{
    if (!m_ledger || !m_ledger->isWritable())
        return;
    QString error;
    bool written = true;
    if (m_run.id == 0) {
        // The run's row is tried again while the file is locked, with the rows that waited.
        if (const std::optional<qint64> id = m_ledger->beginRun(m_run, &error)) {
            m_run.id = *id;
            // Rows made before the run had its number carry 0 and are given the real one here.
            for (LedgerSubmission &row : m_pending)
                row.runId = m_run.id;
        } else {
            written = false;
        }
    }
    // One transaction holds whole batches: a kill leaves none of them in part.
    if (written && m_ledger->write(m_run, m_pending, &error)) {
        // Cleared only after a successful write; otherwise the rows wait for the next flush().
        m_pending.clear();
        return;
    }
    // Told once, though later flushes still try to write.
    if (!m_ledgerFailed) {
        m_ledgerFailed = true;
        Q_EMIT ledgerFailed(tr("The history could not be kept: %1").arg(error));
    }
}
