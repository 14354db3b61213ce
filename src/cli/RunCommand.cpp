/*
 * Runs a submission from the command line, driven by signals once start() has returned. start()
 * settles session, engines, password and report directory in that order, and refuses before the
 * run begins if one is missing. The run's recorder then delivers entries to print and count, the
 * run itself signals progress, and its end or stop leads to runOver(), which writes the reports,
 * finishes the record and sets the exit status. m_run is null until the run has started, and
 * m_over is set once it has ended.
 */
#include "cli/RunCommand.h"

#include "cli/CliConsole.h"
#include "cli/CliSecret.h"

#include <QDir>
#include <QFileInfo>

RunCommand::RunCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                       QObject *parent)
    : CliCommand(core, console, parent)
    , m_options(options)
    , m_session(core)
{ }

// An entry with outcome Unsuccess, failure "HTTP status", status 404, reason Not Found and 120 ms
// reads "Unsuccess name (HTTP 404 Not Found, 120 ms)". A failure of another kind shows its own
// text in place of the status, and the answer's size is given for a success alone.
QString RunCommand::engineLine(const RunRecordEntry &entry)
{
    // Written piece by piece into one text: a server's words in it are never read as a place
    // for another value, and no piece is made on its own first.
    QString line = entry.outcome.leftJustified(9);
    line.reserve(line.size() + entry.engine.size() + entry.reason.size() + 48);
    line += u' ';
    line += entry.engine;
    line += QLatin1String(" (");
    const bool httpStatus = entry.failure == QLatin1String("HTTP status");
    if (entry.outcome == RunRecordEntry::kSuccess || httpStatus) {
        line += QLatin1String("HTTP ");
        line += QString::number(entry.httpStatus);
        if (!entry.reason.isEmpty()) {
            line += u' ';
            line += entry.reason;
        }
        if (entry.outcome == RunRecordEntry::kSuccess) {
            line += QLatin1String(", ");
            line += QString::number(entry.answerSize);
            line += QLatin1String(" bytes");
        }
    } else {
        line += entry.failure;
        if (!entry.reason.isEmpty()) {
            line += QLatin1String(": ");
            line += entry.reason;
        }
    }
    line += QLatin1String(", ");
    line += QString::number(entry.timeMs);
    line += QLatin1String(" ms)");
    return line;
}

// With 3 Unsuccess and 1 not sent out of 4 names this reads "Running again 4 engines of FILE: 3
// Unsuccess, 1 not sent." Kinds with a count of zero are left out. The file name is joined with +,
// so a percent sign in it is not taken as a place marker.
QString RunCommand::retryLine(const QString &recordFile, const RunRecordFile::RetryEngines &retry)
{
    QStringList kinds;
    if (retry.unsuccess > 0)
        kinds << QStringLiteral("%1 Unsuccess").arg(retry.unsuccess);
    if (retry.stopped > 0)
        kinds << QStringLiteral("%1 stopped").arg(retry.stopped);
    if (retry.notSent > 0)
        kinds << QStringLiteral("%1 not sent").arg(retry.notSent);
    return QStringLiteral("Running again %1 engines of ").arg(retry.names.size()) + recordFile
        + QStringLiteral(": ") + kinds.join(QStringLiteral(", ")) + u'.';
}

// The first source that applies wins: the named variable, then the session, then a prompt. A named
// variable that is not set is an error and does not fall through to the others.
bool RunCommand::takePassword(QString *error)
{
    SiteProfile &profile = m_session.profile();
    if (!m_options.secretEnv.isEmpty()) {
        const auto value = CliSecret::fromEnvironment(m_options.secretEnv, error);
        if (!value)
            return false;
        // An empty value passes here, as does an empty typed one; start() tests for empty fields
        // afterwards.
        profile.Password = *value;
        return true;
    }
    // A password the session file holds is the user's own choice to keep it there.
    if (!profile.Password.isEmpty())
        return true;
    // Without this test, piped input would be read as the password.
    if (!CliSecret::canPrompt()) {
        *error = QStringLiteral("no password: the session holds none; name a variable with "
                                "--password-from-env or run on a terminal");
        return false;
    }
    const auto typed = CliSecret::prompt(QStringLiteral("Password: "));
    if (!typed) {
        *error = QStringLiteral("no password was typed");
        return false;
    }
    profile.Password = *typed;
    return true;
}

void RunCommand::start()
{
    QString error;
    if (!m_session.load(m_options, &error))
        return refuse(error);
    std::optional<QVector<EngineRecord>> engines;
    if (!m_options.retryFailed.isEmpty()) {
        // A number is a run of the history; anything else a run record file.
        bool isRunId = false;
        // Text that is a whole number counts as a run, so a record file named 12 has to be given
        // with some path, such as ./12.
        const qint64 runId = m_options.retryFailed.toLongLong(&isRunId);
        RunRecordFile::RetryEngines retry;
        if (isRunId) {
            const auto fromHistory = m_core.enginesToRetry(runId);
            if (!fromHistory)
                return refuse(QStringLiteral("run %1 is not in the history").arg(runId));
            retry = *fromHistory;
        } else {
            const clsMain::RetryRecord record = clsMain::retryRecord(m_options.retryFailed);
            using Status = RunRecordFile::Contents::Status;
            if (record.status == Status::Unreadable)
                return refuse(
                    QStringLiteral("the run record %1 cannot be read").arg(m_options.retryFailed));
            if (record.status == Status::NotARecord)
                return refuse(m_options.retryFailed
                              + QStringLiteral(": not a run record (line %1)").arg(record.badLine));
            retry = record.engines;
        }
        // Nothing left to retry is a success, and it ends here before a password is asked for.
        if (retry.names.isEmpty()) {
            m_console.line(QStringLiteral("No engine failed in ") + m_options.retryFailed
                           + QStringLiteral(": nothing to run again."));
            return end(Succeeded);
        }
        m_console.line(retryLine(m_options.retryFailed, retry));
        // The names come from an earlier run, so one the loaded catalogue does not hold refuses
        // the whole retry.
        engines = m_session.chooseNames(retry.names, &error);
    } else {
        engines = m_session.choose(m_options.engines, &error);
    }
    if (!engines)
        return refuse(error);
    m_session.select(*engines);
    // Asked for after the engines are settled, so a mistyped name does not cost the user a
    // password prompt.
    if (!takePassword(&error))
        return refuse(error);
    const QStringList empty = m_session.emptyFields();
    if (!empty.isEmpty())
        return refuse(QStringLiteral("the session leaves these fields empty: %1")
                          .arg(empty.join(QStringLiteral(", "))));
    m_reportDir = m_options.reportDir.isEmpty() ? m_core.programDirectory() : m_options.reportDir;
    if (!QDir().mkpath(m_reportDir))
        return refuse(QStringLiteral("the report directory %1 cannot be made").arg(m_reportDir));

    m_elapsed.start();
    connect(&m_core, &clsMain::historyNotKept, this, [this](const QString &message) {
        m_console.error(QStringLiteral("quorvane-cli: ") + message);
    });
    SubmissionRun &run =
        m_core.startRun(m_session.profile(), QFileInfo(m_options.session).absoluteFilePath());
    m_run = &run;
    if (RunRecorder *recorder = m_core.runRecorder()) {
        connect(recorder, &RunRecorder::recorded, this, [this](const RunRecordEntry &entry) {
            // Stopped and unsent engines count as failures as well, though the unsent ones get no
            // line.
            if (entry.outcome != RunRecordEntry::kSuccess)
                ++m_failures;
            // The engines a stop left unsent are told as one number, not a line each.
            if (entry.outcome == RunRecordEntry::kStopped
                && entry.failure == RunRecordEntry::kNotSent)
                ++m_notSent;
            else
                m_console.line(engineLine(entry));
        });
    }
    connect(&run, &SubmissionRun::changed, this, &RunCommand::showProgress);
    connect(&run, &SubmissionRun::runEnded, this, [this] { runOver(false); });
    connect(&run, &SubmissionRun::runStopped, this, [this] { runOver(true); });
    // No one is there to press Skip: an engine that could not be sent is passed over.
    connect(&run, &SubmissionRun::submittingError, this, [this] {
        // Queued, so the skip is made from the event loop once the run has returned from emitting
        // its signal. By then the run may have been stopped, hence the look at isRunning().
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_run && m_run->isRunning())
                    m_run->clickCommand1(1);
            },
            Qt::QueuedConnection);
    });
    showProgress();
}

void RunCommand::showProgress()
{
    // Off a terminal no progress line is shown: not worth its text on every change.
    if (!m_run || m_over || !m_console.isTerminal())
        return;
    // Minutes are not split into hours: 125 seconds show as 02:05 and 3700 as 61:40.
    const qint64 seconds = m_elapsed.elapsed() / 1000;
    m_console.progress(QStringLiteral("engine %1 of %2, %3:%4")
                           .arg(m_run->nCurrentIndex())
                           .arg(m_run->engineCount())
                           .arg(seconds / 60, 2, 10, QChar(u'0'))
                           .arg(seconds % 60, 2, 10, QChar(u'0')));
}

void RunCommand::interrupt()
{
    if (m_run && m_run->isRunning()) {
        m_run->clickCommand1(0); // Stop
        return;
    }
    // Before the run there is nothing to stop, so the command ends here. During it, the stop comes
    // back as runStopped and runOver() ends the command.
    if (!m_run)
        end(Failed);
}

void RunCommand::runOver(bool stopped)
{
    // Reports and exit status are produced once, even if a second end signal arrives.
    if (m_over)
        return;
    m_over = true;
    m_console.endProgress();
    int status = stopped || m_failures > 0 ? Failed : Succeeded;
    const RunResults &results = m_run->results();
    if (stopped)
        m_console.line(QStringLiteral("Stopped."));
    if (!report(m_session.profile(), results, m_reportDir))
        status = Failed;
    if (RunRecorder *recorder = m_core.runRecorder()) {
        // finish() has to come before isWritten(), whose answer decides the message and the
        // status.
        recorder->finish();
        if (m_notSent > 0)
            m_console.line(QStringLiteral("%1 engines not sent.").arg(m_notSent));
        if (recorder->isWritten()) {
            m_console.line(QStringLiteral("Record: %1").arg(recorder->path()));
        } else {
            m_console.error(QStringLiteral("quorvane-cli: the run record could not be written: %1")
                                .arg(recorder->path()));
            status = Failed;
        }
    }
    end(status);
}
