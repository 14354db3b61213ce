/*
 * Gets a key from an environment variable or a prompt, trims and validates it, then has a
 * KeyFileCheck fetch the site's file. The verdict comes back through the finished signal to
 * checked(), which prints one line and ends the command. Bad input ends it earlier, with status 2.
 */
#include "cli/CheckKeyCommand.h"

#include "app/clsMain.h"
#include "cli/CliConsole.h"
#include "cli/CliSecret.h"

CheckKeyCommand::CheckKeyCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                                 QObject *parent)
    : CliCommand(core, console, parent)
    , m_options(options)
{ }

CheckKeyCommand::~CheckKeyCommand() = default;

void CheckKeyCommand::start()
{
    QString error;
    std::optional<QString> key;
    // A named variable wins over the prompt, and if reading it fails there is no falling back to
    // asking.
    if (!m_options.secretEnv.isEmpty()) {
        key = CliSecret::fromEnvironment(m_options.secretEnv, &error);
        if (!key)
            return refuse(error);
    } else if (CliSecret::canPrompt()) {
        key = CliSecret::prompt(QStringLiteral("Key: "));
        if (!key)
            return refuse(QStringLiteral("no key was typed"));
    } else {
        return refuse(
            QStringLiteral("no key: name a variable with --key-from-env or run on a terminal"));
    }
    *key = key->trimmed();
    // Checked here so that a false from start() below can only mean a bad site address, which is
    // what its message says.
    if (!KeyFileCheck::isValidKey(*key))
        return refuse(QStringLiteral("the key must be 8 to 128 letters, digits and hyphens"));
    m_check = m_core.newKeyFileCheck();
    connect(m_check.get(), &KeyFileCheck::finished, this, &CheckKeyCommand::checked);
    if (!m_check->start(m_options.siteUrl, *key))
        return refuse(QStringLiteral("the site address %1 is not an http or https address")
                          .arg(m_options.siteUrl));
}

void CheckKeyCommand::checked()
{
    const QString url = m_check->shownUrl();
    // Only Matches returns from inside the switch; the other verdicts break and share the failing
    // end below.
    switch (m_check->verdict()) {
    case KeyFileCheck::Verdict::Matches:
        m_console.line(QStringLiteral("matches: %1 holds the key").arg(url));
        return end(Succeeded);
    case KeyFileCheck::Verdict::Differs:
        m_console.line(QStringLiteral("differs: %1 does not hold the key").arg(url));
        break;
    case KeyFileCheck::Verdict::Missing:
        m_console.line(QStringLiteral("missing: %1 is not there (%2)").arg(url, m_check->detail()));
        break;
    case KeyFileCheck::Verdict::Unreachable:
    case KeyFileCheck::Verdict::Pending:
        m_console.line(QStringLiteral("unreachable: %1 (%2)").arg(url, m_check->detail()));
        break;
    }
    end(Failed);
}
