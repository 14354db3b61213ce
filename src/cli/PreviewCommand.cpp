#include "cli/PreviewCommand.h"

#include "cli/CliConsole.h"
#include "cli/CliSession.h"

PreviewCommand::PreviewCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                               QObject *parent)
    : CliCommand(core, console, parent)
    , m_options(options)
{ }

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
        return refuse(QStringLiteral("the session leaves these fields empty: %1")
                          .arg(empty.join(QStringLiteral(", "))));

    int unsendable = 0;
    m_console.write(m_core.previewText(session.profile(), *engines, &unsendable));
    end(unsendable == 0 ? Succeeded : Failed);
}
