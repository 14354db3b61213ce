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
    // The password is never needed to show where it goes.
    if (session.profile().Password.isEmpty())
        session.profile().Password = MaskedRequest::kMask;
    const QStringList empty = session.emptyFields();
    if (!empty.isEmpty())
        return refuse(QStringLiteral("the session leaves these fields empty: %1")
                          .arg(empty.join(QStringLiteral(", "))));

    // Written in pieces as it is built: a preview of a whole catalogue never holds its text.
    constexpr qsizetype kPiece = 64 * 1024;
    PreviewWriter writer = m_core.previewWriter(session.profile());
    const bool walked = session.walk(
        m_options.engines,
        [&](const EngineRecord &engine) {
            writer.add(engine);
            m_console.write(writer.take(kPiece));
        },
        &error);
    if (!walked)
        return refuse(error);
    m_console.write(writer.finish());
    end(writer.unsendable() == 0 ? Succeeded : Failed);
}
