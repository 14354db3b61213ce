#pragma once

#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "cli/CliSession.h"

#include <QElapsedTimer>
#include <QPointer>

class SubmissionRun;
struct RunRecordEntry;

// run: submits the session's site to the chosen engines with the windows' run, one line per
// engine as it is decided, then writes the two reports. Ctrl+C acts as Stop.
class RunCommand : public CliCommand
{
    Q_OBJECT
public:
    RunCommand(clsMain &core, CliConsole &console, const CliOptions &options,
               QObject *parent = nullptr);

    void start() override;
    void interrupt() override;

    // The line printed for one engine.
    static QString engineLine(const RunRecordEntry &entry);
    // What a run again takes from a record, by kind.
    static QString retryLine(const QString &recordFile, const RunRecordFile::RetryEngines &retry);

private:
    bool takePassword(QString *error);
    void showProgress();
    void runOver(bool stopped);

    CliOptions m_options;
    CliSession m_session;
    QPointer<SubmissionRun> m_run;
    QElapsedTimer m_elapsed;
    QString m_reportDir;
    int m_failures = 0;
    int m_notSent = 0;
    bool m_over = false;
};
