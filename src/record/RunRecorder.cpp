#include "record/RunRecorder.h"

#include "core/AtomicFile.h"
#include "core/Inet.h"
#include "record/MaskedRequest.h"
#include "submit/SubmissionRun.h"

#include <QDir>
#include <QFileInfo>

RunRecorder::RunRecorder(const QString &path, SubmissionRun &run, Inet &inet,
                         const QVector<EngineRecord> &engines, const EncodedProfile &profile,
                         const SubmitDataFiles &files, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_run(run)
    , m_inet(inet)
    , m_engines(engines)
    , m_profile(profile)
    , m_files(files)
{
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, &RunRecorder::flush);
    connect(&run, &SubmissionRun::statusRowAdded, this, &RunRecorder::engineStarted);
    connect(&run.statusList(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                rowsChanged(topLeft.row() + 1, bottomRight.row() + 1);
            });
    connect(&run, &SubmissionRun::submittingError, this, [this] { m_sendRefused = true; });
    connect(&run, &SubmissionRun::runEnded, this, &RunRecorder::finish);
    connect(&run, &SubmissionRun::runStopped, this, &RunRecorder::finish);
    // The run hears the client first and decides there; this only learns that a request of
    // the engine in flight did go out.
    connect(&inet, &Inet::StateChanged, this, [this](int state) {
        if (state == Inet::icHostResolving || state == Inet::icConnecting)
            m_requestWentOut = true;
    });
    QDir().mkpath(QFileInfo(m_path).absolutePath());
}

RunRecorder::~RunRecorder()
{
    finish();
}

void RunRecorder::engineStarted(int row)
{
    if (m_finished)
        return;
    m_current = row;
    m_requestWentOut = false;
    m_sendRefused = false;
    m_clock.start();
}

void RunRecorder::rowsChanged(int firstRow, int lastRow)
{
    if (m_finished)
        return;
    for (int row = firstRow; row <= lastRow; ++row) {
        const QString status = m_run.statusList().status(row);
        if (row == m_current
            && (status == RunRecordEntry::kSuccess || status == RunRecordEntry::kUnsuccess))
            record(row, status);
    }
}

void RunRecorder::record(int row, const QString &outcome)
{
    if (row < 1 || row > m_engines.size())
        return;
    const EngineRecord &engine = m_engines.at(row - 1);
    const MaskedRequest request = maskedRequest(engine, m_profile, m_files);
    RunRecordEntry entry;
    entry.engine = engine.EngineName;
    entry.method = request.request.operation;
    entry.address = request.request.url;
    entry.bodySize = request.bodySize;
    entry.outcome = outcome;
    entry.timeMs = m_clock.isValid() ? m_clock.elapsed() : 0;
    if (outcome == RunRecordEntry::kSuccess) {
        entry.httpStatus = m_inet.ResponseCode();
        entry.reason = maskPassword(m_inet.ReasonPhrase(), m_profile.password);
        entry.answerSize = m_inet.AnswerSize();
    } else if (outcome == RunRecordEntry::kUnsuccess) {
        if (!request.sendable) {
            entry.failure = QStringLiteral("no request built");
        } else {
            describeFailure(entry);
        }
    } else {
        entry.failure = QStringLiteral("stopped");
    }
    m_current = 0;
    m_entries.push_back(entry);
    m_bytes += entry.toJsonLine();
    m_bytes += '\n';
    ++m_unwritten;
    Q_EMIT recorded(entry);
    if (m_unwritten >= kBatchLines)
        flush();
    else if (!m_batch.isActive())
        m_batch.start();
}

void RunRecorder::describeFailure(RunRecordEntry &entry) const
{
    if (m_sendRefused) {
        entry.failure = QStringLiteral("not sent");
        return;
    }
    // Decided while the request was still out, or before it went: the user's Skip or Pause.
    if (m_inet.StillExecuting() || !m_requestWentOut
        || m_inet.LastFailure() == Inet::Failure::None) {
        entry.failure = QStringLiteral("skipped");
        return;
    }
    const Inet::Failure failure = m_inet.LastFailure();
    entry.failure = failureWords(failure, m_inet.RequestTimeout());
    entry.answerSize = m_inet.AnswerSize();
    if (failure == Inet::Failure::HttpStatus) {
        entry.httpStatus = m_inet.ResponseCode();
        entry.reason = maskPassword(m_inet.ReasonPhrase(), m_profile.password);
    } else {
        // The client's own texts may quote the address, and with it the password.
        entry.reason = maskPassword(m_inet.ResponseInfo(), m_profile.password);
    }
}

void RunRecorder::finish()
{
    if (m_finished)
        return;
    if (m_current > 0 && m_run.statusList().status(m_current) == QLatin1String("Submitting"))
        record(m_current, RunRecordEntry::kStopped);
    m_finished = true;
    m_batch.stop();
    flush();
}

void RunRecorder::flush()
{
    m_batch.stop();
    if (m_unwritten == 0)
        return;
    m_unwritten = 0;
    // The whole record each time, through a temporary file and a rename.
    if (!AtomicFile::write(m_path, m_bytes))
        m_written = false;
}
