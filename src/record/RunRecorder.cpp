#include "record/RunRecorder.h"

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
    , m_writer(path)
{
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, &RunRecorder::flush);
    connect(&run, &SubmissionRun::statusRowAdded, this, &RunRecorder::engineStarted);
    connect(&run, &SubmissionRun::engineDecided, this, &RunRecorder::engineDecided);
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

void RunRecorder::engineDecided(int row)
{
    if (m_finished)
        return;
    if (row != m_current) {
        // Told after the row's start, always; a row met otherwise has no time of its own.
        m_current = row;
        m_clock.invalidate();
    }
    record(row, m_run.statusList().status(row));
}

void RunRecorder::record(int row, const QString &outcome, const QString &failure)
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
    entry.timeMs = row == m_current && m_clock.isValid() ? m_clock.elapsed() : 0;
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
        entry.failure = failure;
    }
    if (row == m_current)
        m_current = 0;
    m_entries.push_back(entry);
    m_unwritten += entry.toJsonLine();
    m_unwritten += '\n';
    ++m_unwrittenLines;
    Q_EMIT recorded(entry);
    if (m_unwrittenLines >= kBatchLines)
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
    const StatusListModel &rows = m_run.statusList();
    const int started = qMin(rows.rowCount(), int(m_engines.size()));
    for (int row = 1; row <= started; ++row) {
        if (rows.status(row) == QLatin1String("Submitting"))
            record(row, RunRecordEntry::kStopped, RunRecordEntry::kStoppedFailure);
    }
    for (int row = started + 1; row <= m_engines.size(); ++row)
        record(row, RunRecordEntry::kStopped, RunRecordEntry::kNotSent);
    m_finished = true;
    m_batch.stop();
    flush();
    if (!m_writer.close())
        m_written = false;
}

void RunRecorder::flush()
{
    m_batch.stop();
    if (m_unwrittenLines == 0)
        return;
    // Lines a failed write left out are tried again with the next batch.
    m_written = m_writer.append(m_unwritten);
    if (m_written) {
        m_unwritten.clear();
        m_unwrittenLines = 0;
    }
}
