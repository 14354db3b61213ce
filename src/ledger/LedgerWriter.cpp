#include "ledger/LedgerWriter.h"

#include "ledger/Ledger.h"
#include "ledger/LedgerImport.h"

LedgerWriter::LedgerWriter(Ledger &ledger, const LedgerRun &run, QObject *parent, Clock clock)
    : QObject(parent)
    , m_ledger(ledger)
    , m_run(run)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    m_run.id = 0;
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, [this] { flush(); });
}

LedgerWriter::~LedgerWriter()
{
    finish();
}

void LedgerWriter::add(const RunRecordEntry &entry)
{
    if (m_finished)
        return;
    m_pending.push_back(LedgerImport::submissionOf(entry, m_run.siteUrl, m_clock()));
    if (entry.outcome == RunRecordEntry::kSuccess)
        ++m_run.successCount;
    else
        ++m_run.failureCount;
    if (m_pending.size() >= m_flushAt)
        flush();
    else if (!m_writeFailed && !m_batch.isActive())
        m_batch.start();
}

void LedgerWriter::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_batch.stop();
    m_run.endedAt = m_clock();
    flush();
}

bool LedgerWriter::flush()
{
    m_batch.stop();
    QString error;
    if (m_run.id == 0) {
        // The run's row goes in with its first batch (tried again while the file is locked).
        if (const auto id = m_ledger.beginRun(m_run, &error)) {
            m_run.id = *id;
        } else {
            fail(error);
            m_writeFailed = true;
            m_flushAt = int(m_pending.size()) + kBatchRows;
            return false;
        }
    }
    if (!m_ledger.write(m_run, m_pending, &error)) {
        fail(error);
        // Kept, and tried again only a batch later: a locked file is waited for at each try,
        // and the run must not crawl. A run that ends with rows unwritten still has its record.
        m_writeFailed = true;
        m_flushAt = int(m_pending.size()) + kBatchRows;
        return false;
    }
    m_pending.clear();
    m_writeFailed = false;
    m_flushAt = kBatchRows;
    return true;
}

void LedgerWriter::fail(const QString &message)
{
    if (m_failed)
        return;
    m_failed = true;
    // The ledger's own messages say it all; a failed write is said in the program's words.
    Q_EMIT failed(!m_ledger.isWritable()
                      ? message
                      : QStringLiteral("The history could not be kept: %1").arg(message));
}
