/*
 * Turns the sender's batch signals into status rows, panel texts and a result per engine. start()
 * sets the names and counts before it starts the sender; batchStarted() and batchEnded() then find
 * the batch's row through rowOf(), update it and emit changed(). A batch number of 0 stands for an
 * engine as a whole and alters both the row's name and the countdown. results() reads the failures
 * gathered on the way. Engine names are appended, not replaced, so an object serves one run.
 */
#include "app/PagesRun.h"

#include "submit/BatchPlan.h"

namespace {

const QString kSubmitting = QStringLiteral("Submitting");
const QString kSuccess = QStringLiteral("Success");
const QString kUnsuccess = QStringLiteral("Unsuccess");

QString toolTip(const PagesBatchResult &batch)
{
    QString out = batch.reason;
    if (batch.httpStatus > 0)
        out = QStringLiteral("HTTP %1: %2").arg(batch.httpStatus).arg(out);
    if (batch.tries > 1)
        out += QStringLiteral(" (try %1)").arg(batch.tries);
    if (!batch.address.isEmpty())
        out += QStringLiteral("\n") + batch.address;
    return out;
}

// The Reason column's words, short as an engine's ("202 Accepted", "waiting 20 s"); what the
// answer means stands in the tooltip.
QString columnReason(const PagesBatchResult &batch)
{
    // Rounded up to whole seconds: 1500 ms reads as 2 s, and 1 ms as 1 s rather than 0.
    if (batch.waiting)
        return QStringLiteral("%1, waiting %2 s")
            .arg(batch.httpStatus)
            .arg((batch.waitMs + 999) / 1000);
    // Trimming drops the blank left behind when the answer has no phrase.
    if (batch.httpStatus > 0)
        return (QString::number(batch.httpStatus) + u' ' + batch.phrase).trimmed();
    return batch.reason;
}

} // namespace

PagesRun::PagesRun(std::unique_ptr<PagesSubmission> sender, QObject *parent)
    : QObject(parent)
    , m_sender(std::move(sender))
{
    connect(m_sender.get(), &PagesSubmission::batchStarted, this, &PagesRun::batchStarted);
    connect(m_sender.get(), &PagesSubmission::batchEnded, this, &PagesRun::batchEnded);
    connect(m_sender.get(), &PagesSubmission::finished, this, [this] {
        m_panels[0] =
            wasStopped() ? QStringLiteral("Stopped !") : QStringLiteral("Submission done !");
        Q_EMIT changed();
        Q_EMIT finished();
    });
}

PagesRun::~PagesRun() = default;

QString PagesRun::rowName(const PagesBatchResult &batch)
{
    if (batch.batch == 0)
        return batch.engine;
    return QStringLiteral("%1 batch %2/%3 (%4 %5)")
        .arg(batch.engine)
        .arg(batch.batch)
        .arg(batch.batches)
        .arg(batch.size)
        .arg(batch.size == 1 ? QStringLiteral("page") : QStringLiteral("pages"));
}

QStringList PagesRun::longestRowNames() const
{
    const QList<BatchPlan::Slice> slices = BatchPlan::slices(m_pages);
    QStringList out;
    if (slices.isEmpty())
        return m_engines;
    for (const QString &engine : m_engines) {
        // The last batch's number with the first batch's size: the most digits of each.
        PagesBatchResult batch;
        batch.engine = engine;
        batch.batch = int(slices.size());
        batch.batches = int(slices.size());
        batch.size = int(slices.first().count);
        out << rowName(batch);
    }
    return out;
}

void PagesRun::start(const PagesRunOrder &order)
{
    for (const BatchEngine &engine : order.engines)
        m_engines << engine.name;
    m_pages = order.pages.size();
    m_batchesEach = int(BatchPlan::slices(m_pages).size());
    // Two engines with three batches each start the countdown at 6.
    m_batchesLeft = int(order.engines.size()) * m_batchesEach;
    m_panels[0] = QStringLiteral("Sending %1 pages").arg(m_pages);
    countDown();
    m_panels[2] = QStringLiteral("%1 pages").arg(m_pages);
    m_sender->start(order.engines, order.values, order.pages);
}

void PagesRun::stop()
{
    m_sender->stop();
}

RunResults PagesRun::results() const
{
    RunResults out;
    for (const QString &engine : m_engines) {
        // An engine none of whose batches was told is no success.
        if (m_failed.value(engine, true))
            out.recordFailure(engine);
        else
            out.recordSuccess(engine);
    }
    return out;
}

int PagesRun::rowOf(const PagesBatchResult &batch)
{
    const QString name = rowName(batch);
    // An unknown name gives 0, which is no row since they count from 1. The name leaves out the
    // try number, so a batch sent again finds its first row.
    int row = m_rowOf.value(name);
    if (row == 0) {
        row = m_rows.addRow(name, kSubmitting);
        m_rowOf.insert(name, row);
        Q_EMIT statusRowAdded(row);
    }
    return row;
}

void PagesRun::countDown()
{
    m_panels[1] = m_batchesLeft == 1 ? QStringLiteral("1 batch remaining")
                                     : QStringLiteral("%1 batches remaining").arg(m_batchesLeft);
}

void PagesRun::batchStarted(const PagesBatchResult &batch)
{
    const int row = rowOf(batch);
    m_rows.setStatus(row, kSubmitting);
    m_rows.setReason(row, batch.tries > 1 ? QStringLiteral("try %1").arg(batch.tries) : QString(),
                     QString());
    m_panels[0] = QStringLiteral("Submitting post to ") + rowName(batch);
    Q_EMIT changed();
}

void PagesRun::batchEnded(const PagesBatchResult &batch)
{
    const int row = rowOf(batch);
    // Returns before the result and the countdown are touched, since the batch is still open.
    if (batch.waiting) {
        // The wait is shown on the batch's row until it is sent again.
        m_rows.setReason(row, columnReason(batch), toolTip(batch));
        m_panels[0] =
            QStringLiteral("Waiting %1 s for ").arg((batch.waitMs + 999) / 1000) + rowName(batch);
        Q_EMIT changed();
        return;
    }
    const bool accepted = batch.outcome == BatchAnswer::Outcome::Accepted;
    m_rows.setStatus(row, accepted ? kSuccess : kUnsuccess);
    m_rows.setReason(row, columnReason(batch), toolTip(batch));
    // One failure stays: a later accepted batch cannot clear it. An accepted batch still stores
    // false, which tells results() that the engine was heard of.
    m_failed[batch.engine] = m_failed.value(batch.engine, false) || !accepted;
    if (batch.batch == 0) {
        // The engine's whole share goes at once. When a stop falls between two of its batches,
        // those already sent were taken off before, so the floor at 0 keeps the count from going
        // negative.
        m_batchesLeft = qMax(0, m_batchesLeft - m_batchesEach);
        countDown();
    } else {
        // If batch 1 of 3 is refused, 1 goes here and the 2 that will not be sent go below; after
        // BatchFailed the others still follow, so only 1 goes.
        m_batchesLeft = qMax(0, m_batchesLeft - 1);
        // An engine that refused sends none of its other batches.
        if (!accepted && batch.outcome != BatchAnswer::Outcome::BatchFailed)
            m_batchesLeft = qMax(0, m_batchesLeft - (batch.batches - batch.batch));
        countDown();
    }
    Q_EMIT changed();
}
