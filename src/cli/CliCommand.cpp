/*
 * Holds the endings and messages that commands share. refuse() goes through end(), which lets only
 * the first status out, while report() leaves the ending to its caller.
 */
#include "cli/CliCommand.h"

#include "app/clsMain.h"
#include "cli/CliConsole.h"

#include <QDir>
#include <QFileInfo>

void CliCommand::end(int status)
{
    // If interrupt() comes after a normal end, the first status stands.
    if (m_ended)
        return;
    m_ended = true;
    m_console.endProgress();
    // Told from the event loop, so the caller's loop is surely running to hear it.
    QMetaObject::invokeMethod(
        this, [this, status] { Q_EMIT finished(status); }, Qt::QueuedConnection);
}

void CliCommand::refuse(const QString &message)
{
    m_console.error(QStringLiteral("quorvane-cli: ") + message);
    end(BadInput);
}

bool CliCommand::report(const SiteProfile &profile, const RunResults &results,
                        const QString &directory)
{
    m_console.line(QStringLiteral("%1 succeeded, %2 failed.")
                       .arg(results.nSuccessCount)
                       .arg(results.nFailureCount));
    // The counts are already printed, so they are seen even when writing fails.
    if (!clsMain::writeReports(profile, m_core.reportDate(), directory, results)) {
        m_console.error(
            QStringLiteral("quorvane-cli: the reports could not be written in %1").arg(directory));
        return false;
    }
    // A relative directory is shown absolute and tidied: ../out seen from /home/a becomes
    // /home/out/report.html.
    m_console.line(QStringLiteral("Reports: %1")
                       .arg(QDir::cleanPath(QFileInfo(directory).absoluteFilePath())
                            + QStringLiteral("/report.html, report.txt")));
    return true;
}
