#include "cli/PreviewCommand.h"

#include "cli/CliConsole.h"
#include "cli/CliSession.h"

PreviewCommand::PreviewCommand(clsMain &core, CliConsole &console, const CliOptions &options, QObject *parent)
    : CliCommand(core, console, parent)
    , m_options(options)
{
}

void PreviewCommand::start()
{
    CliSession session(m_core);
    QString error;
    if (!session.load(m_options, &error) || !session.select(m_options.engines, &error))
        return refuse(error);
    // The password is never needed to show where it goes.
    if (session.profile().Password.isEmpty())
        session.profile().Password = MaskedRequest::kMask;
    const QStringList empty = session.emptyFields();
    if (!empty.isEmpty())
        return refuse(QStringLiteral("the session leaves these fields empty: %1").arg(empty.join(QStringLiteral(", "))));

    const QVector<MaskedRequest> requests = m_core.previewRequests(session.profile());
    const EngineList &selection = m_core.selection().list();
    int unsendable = 0;
    QString out;
    for (int i = 0; i < requests.size(); ++i) {
        const MaskedRequest &r = requests.at(i);
        out += QStringLiteral("[%1] %2\n").arg(i + 1).arg(selection.recordAt(i).EngineName);
        if (!r.sendable) {
            ++unsendable;
            out += QStringLiteral("    not sent: no request built\n");
            continue;
        }
        out += QStringLiteral("    %1 %2\n").arg(r.request.operation, r.request.url);
        if (r.request.operation == QLatin1String("POST"))
            out += QStringLiteral("    body: %1\n").arg(r.request.body);
    }
    out += QStringLiteral("%1 engines, %2 requests, nothing sent.").arg(requests.size()).arg(requests.size() - unsendable);
    m_console.line(out);
    end(unsendable > 0 ? Failed : Succeeded);
}
