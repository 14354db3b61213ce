/*
 * Runs one engine data update from the console and turns its progress into output and an exit
 * status. start() takes the update object from the core and listens to it; changed() then reads
 * the object's message text, and a text that means success or failure ends the command.
 */
#include "cli/UpdateCommand.h"

#include "app/clsMain.h"
#include "cli/CliConsole.h"

UpdateCommand::UpdateCommand(clsMain &core, CliConsole &console, QObject *parent)
    : CliCommand(core, console, parent)
{ }

void UpdateCommand::start()
{
    EngineDataUpdate &update = m_core.newEngineDataUpdate();
    m_update = &update;
    m_core.applyPreferencesTo(update.client());
    connect(&update, &EngineDataUpdate::changed, this, &UpdateCommand::changed);
    m_console.line(EngineDataUpdate::waitMessage());
    update.updateEngineData();
    // Looked at once directly too, so an outcome already set when updateEngineData() returns is
    // seen even if no signal follows.
    changed();
}

void UpdateCommand::changed()
{
    if (!m_update)
        return;
    // Any text that matches neither outcome below means the update is still going on, and prints
    // nothing.
    const QString message = m_update->label1Text();
    if (message == EngineDataUpdate::successMessage()) {
        m_console.line(message);
        end(Succeeded);
    } else if (message.startsWith(EngineDataUpdate::errorMessage())
               || message == EngineDataUpdate::busyMessage()) {
        // A refusal's reason follows on the next line, as in the window.
        m_console.error(message.startsWith(EngineDataUpdate::errorMessage())
                            ? EngineDataUpdate::errorMessage()
                            : message);
        if (!m_update->failureReason().isEmpty())
            m_console.error(QStringLiteral("quorvane-cli: ") + m_update->failureReason());
        end(Failed);
    }
}

void UpdateCommand::interrupt()
{
    if (m_update) {
        m_update->pressButton();
        m_core.endEngineDataUpdate();
    }
    m_console.error(QStringLiteral("quorvane-cli: the update was stopped"));
    end(Failed);
}
