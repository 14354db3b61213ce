#include "cli/NewKeyCommand.h"

#include "app/SitePages.h"
#include "cli/CliConsole.h"

NewKeyCommand::NewKeyCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                             QObject *parent)
    : CliCommand(core, console, parent)
    , m_options(options)
{ }

void NewKeyCommand::start()
{
    const QString key = IndexNowKey::make();
    if (!m_options.saveTo.isEmpty()) {
        QString path;
        QString error;
        // The key is only printed once its file is there: a key without its file is no use.
        if (!IndexNowKey::saveFile(m_options.saveTo, key, &path, &error)) {
            m_console.error(QStringLiteral("quorvane-cli: ") + error);
            return end(Failed);
        }
        m_console.error(QStringLiteral("wrote %1: upload it to the root of the site").arg(path));
    }
    m_console.line(key);
    end(Succeeded);
}
