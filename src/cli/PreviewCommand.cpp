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
    if (!session.load(m_options, &error))
        return refuse(error);
    const auto engines = session.choose(m_options.engines, &error);
    if (!engines)
        return refuse(error);
    // The password is never needed to show where it goes.
    if (session.profile().Password.isEmpty())
        session.profile().Password = MaskedRequest::kMask;
    const QStringList empty = session.emptyFields();
    if (!empty.isEmpty())
        return refuse(QStringLiteral("the session leaves these fields empty: %1").arg(empty.join(QStringLiteral(", "))));

    const QVector<MaskedRequest> requests = m_core.previewRequests(session.profile(), *engines);
    int unsendable = 0;
    QByteArray out;
    out.reserve(requests.size() * 200);
    for (int i = 0; i < requests.size(); ++i) {
        const MaskedRequest &r = requests.at(i);
        out += '[' + QByteArray::number(i + 1) + "] " + engines->at(i).EngineName.toUtf8() + '\n';
        if (!r.sendable) {
            ++unsendable;
            out += "    not sent: no request built\n";
            continue;
        }
        out += "    " + r.request.operation.toUtf8() + ' ' + r.request.url.toUtf8() + '\n';
        if (r.request.operation == QLatin1String("POST"))
            out += "    body: " + r.request.body.toUtf8() + '\n';
    }
    out += QStringLiteral("%1 engines, %2 requests, nothing sent.\n").arg(requests.size()).arg(requests.size() - unsendable).toUtf8();
    m_console.write(out);
    end(unsendable > 0 ? Failed : Succeeded);
}
