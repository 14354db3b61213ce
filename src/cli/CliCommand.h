#pragma once

#include <QObject>

class CliConsole;
class clsMain;
struct RunResults;
struct SiteProfile;

// One command of quorvane-cli: started from the event loop, it ends by telling its exit status.
class CliCommand : public QObject
{
    Q_OBJECT
public:
    enum ExitStatus { Succeeded = 0, Failed = 1, BadInput = 2 };

    CliCommand(clsMain &core, CliConsole &console, QObject *parent = nullptr)
        : QObject(parent)
        , m_core(core)
        , m_console(console)
    { }

    virtual void start() = 0;
    // Ctrl+C: stop what is going on, tell what was done, end with status 1.
    virtual void interrupt() { end(Failed); }

Q_SIGNALS:
    void finished(int status);

protected:
    // Ends the command once; later calls are ignored.
    void end(int status);
    // One line on standard error and the input-error status.
    void refuse(const QString &message);
    // Says the run's counts, writes its two reports into directory and says where they are, or
    // that they could not be written: false then.
    bool report(const SiteProfile &profile, const RunResults &results, const QString &directory);

    clsMain &m_core;
    CliConsole &m_console;

private:
    bool m_ended = false;
};
