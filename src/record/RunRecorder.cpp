/*
 * Follows a run through its signals and makes one masked entry of each engine, timed from the
 * start of its row. Entries gather as JSON lines and go to the writer in batches, when enough have
 * come or the timer fires. finish() is reached from the run's end, its stop or the destructor; it
 * records the engines left undecided and closes the file, and only its first call counts.
 */
#include "record/RunRecorder.h"

#include "core/RequestResult.h"
#include "record/MaskedRequest.h"
#include "submit/SubmissionRun.h"

#include <QDir>
#include <QFileInfo>

RunRecorder::RunRecorder(const QString &path, SubmissionRun &run,
                         const QVector<EngineRecord> &engines, const EncodedProfile &profile,
                         const SubmitDataFiles &files, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_run(run)
    , m_engines(engines)
    , m_profile(profile)
    , m_files(files)
    , m_writer(path)
{
    // Started by the first line of a batch and not again by later ones, so a steady flow of lines
    // cannot put the write off.
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, &RunRecorder::flush);
    connect(&run, &SubmissionRun::statusRowAdded, this, &RunRecorder::engineStarted);
    connect(&run, &SubmissionRun::engineDecided, this, &RunRecorder::engineDecided);
    // Holds until the next row starts; describeFailure() reads it in between.
    connect(&run, &SubmissionRun::submittingError, this, [this] { m_sendRefused = true; });
    connect(&run, &SubmissionRun::runEnded, this, &RunRecorder::finish);
    connect(&run, &SubmissionRun::runStopped, this, &RunRecorder::finish);
    // Opening a file does not make its directory, so it has to exist before the first batch is
    // written.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
}

RunRecorder::~RunRecorder()
{
    // Still reads the run's status list unless the run has ended or stopped, so the run must
    // outlive an unfinished recorder.
    finish();
}

void RunRecorder::engineStarted(int row)
{
    if (m_finished)
        return;
    m_current = row;
    m_sendRefused = false;
    m_clock.start();
}

void RunRecorder::engineDecided(int row, const RequestResult &request)
{
    if (m_finished)
        return;
    if (row != m_current) {
        // Told after the row's start, always; a row met otherwise has no time of its own.
        m_current = row;
        m_clock.invalidate();
    }
    // No failure text is passed: record() works it out from the request for an engine without
    // success.
    record(row, m_run.statusList().status(row), QString(), request);
}

void RunRecorder::record(int row, const QString &outcome, const QString &failure,
                         const RequestResult &request)
{
    // Rows count from 1, so row 1 is the engine at index 0.
    if (row < 1 || row > m_engines.size())
        return;
    const EngineRecord &engine = m_engines.at(row - 1);
    // The request is built anew from the engine and the profile, because the result tells only of
    // the answer.
    const MaskedRequest masked = maskedRequest(engine, m_profile, m_files);
    RunRecordEntry entry;
    entry.engine = engine.EngineName;
    entry.method = masked.request.operation;
    entry.address = masked.request.url;
    entry.bodySize = masked.bodySize;
    entry.outcome = outcome;
    // A row the clock was not started for, such as one never reached, gets 0.
    entry.timeMs = row == m_current && m_clock.isValid() ? m_clock.elapsed() : 0;
    if (outcome == RunRecordEntry::kSuccess) {
        entry.httpStatus = request.status;
        entry.reason = maskPassword(request.reason, m_profile.password);
        entry.answerSize = request.answerSize;
    } else if (outcome == RunRecordEntry::kUnsuccess) {
        if (!masked.sendable) {
            entry.failure = QStringLiteral("no request built");
        } else {
            describeFailure(entry, request);
        }
    } else {
        entry.failure = failure;
    }
    // No row is 0, so the clock cannot be used twice for the same row.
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

void RunRecorder::describeFailure(RunRecordEntry &entry, const RequestResult &request) const
{
    // Tested first, so a refused send is not taken for a skipped engine. Its outcome stays
    // "Unsuccess", and retryEngines() counts it there, not under notSent.
    if (m_sendRefused) {
        entry.failure = QStringLiteral("not sent");
        return;
    }
    // No request of the engine ended: the user's Skip or Pause decided it.
    if (request.failure == RequestResult::Failure::None) {
        entry.failure = QStringLiteral("skipped");
        return;
    }
    entry.failure = failureWords(request.failure, request.timeoutSeconds);
    entry.answerSize = request.answerSize;
    // Only this kind sets httpStatus; with the others it stays 0, and EntryReason falls back on
    // the failure words.
    if (request.failure == RequestResult::Failure::HttpStatus) {
        entry.httpStatus = request.status;
        entry.reason = maskPassword(request.reason, m_profile.password);
    } else {
        // The client's own texts may quote the address, and with it the password.
        entry.reason = maskPassword(request.info, m_profile.password);
    }
}

void RunRecorder::finish()
{
    if (m_finished)
        return;
    const StatusListModel &rows = m_run.statusList();
    // With 10 engines and 4 rows, rows 1 to 4 are looked through for one still "Submitting", and 5
    // to 10 are recorded as "not sent".
    const int started = qMin(rows.rowCount(), int(m_engines.size()));
    for (int row = 1; row <= started; ++row) {
        if (rows.status(row) == QLatin1String("Submitting"))
            record(row, RunRecordEntry::kStopped, RunRecordEntry::kStoppedFailure, RequestResult());
    }
    for (int row = started + 1; row <= m_engines.size(); ++row)
        record(row, RunRecordEntry::kStopped, RunRecordEntry::kNotSent, RequestResult());
    // Keeps later signals from adding lines: the writer, once closed, would open the file anew and
    // truncate it.
    m_finished = true;
    m_batch.stop();
    // The last lines must reach the writer before close(), which syncs only what was written.
    flush();
    if (!m_writer.close())
        m_written = false;
}

void RunRecorder::flush()
{
    // A batch written because it was full must not leave its timer running into the next one.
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
