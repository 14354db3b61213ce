#include "cli/CliCommand.h"

#include "cli/CliConsole.h"

void CliCommand::end(int status)
{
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
