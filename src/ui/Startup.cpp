/*
 * Start-up runs as one sequence in start: style, splash, core, lock on the data directory,
 * clean-up and preferences, then the main window. The lock is taken through the core, which knows
 * the lock file, and the steps after it run only when no other program holds the directory. Any
 * std::exception on the way ends in a message and exit status 1.
 */
#include "ui/Startup.h"

#include "app/DataDirectoryLock.h"
#include "app/clsMain.h"
#include "ui/BusyPointer.h"
#include "ui/ProgramStyle.h"
#include "ui/Prompt.h"
#include "ui/frmMain.h"
#include "ui/frmSplash.h"

#include <cstdio>
#include <exception>

Startup::Startup(QSettings &settings, std::optional<QString> dataDirectory)
    : m_settings(settings)
    , m_dataDirectory(std::move(dataDirectory))
{ }

Startup::~Startup()
{
    // The windows go before the core they show.
    m_window.reset();
    m_splash.reset();
    // m_lock is not reset here. It is destroyed with the members after this body, so the lock
    // object outlives the core.
    m_core.reset();
}

bool Startup::lockDataDirectory()
{
    m_lock = std::make_unique<DataDirectoryLock>();
    // A data directory where no lock can be made (read-only) does not stop the program; only
    // another program holding it does.
    return m_lock->take(m_core->lockFile()) != DataDirectoryLock::Outcome::HeldByAnother;
}

std::optional<int> Startup::start()
{
    try {
        ProgramStyle::install();
        m_splash = std::make_unique<frmSplash>();
        m_splash->load();
        BusyPointer::show();

        const QString dataDirectory =
            m_dataDirectory ? *m_dataDirectory : clsMain::getDataDirectory();
        m_core = std::make_unique<clsMain>(dataDirectory, m_settings);
        if (!lockDataDirectory()) {
            // The normal pointer comes back and the splash closes before the box, which blocks
            // until it is answered.
            BusyPointer::restore();
            m_splash->close();
            // Also for whoever started it from a terminal or a script.
            std::fprintf(stderr, "quorvane: %s\n", qPrintable(alreadyRunningMessage()));
            Prompt::message(nullptr, alreadyRunningMessage(), Prompt::Icon::Exclamation);
            return 1;
        }
        m_core->removeStaleCopies();
        m_core->finishEngineDataUpdate();
        // A message from the preferences is shown, but start-up goes on.
        if (const std::optional<QString> message = m_core->readPreferences())
            Prompt::message(nullptr, *message, Prompt::Icon::Exclamation);

        m_window = std::make_unique<frmMain>(*m_core);
        m_core->display();
        if (!m_window->Form_Load(m_splash.get()))
            return 0;
        return std::nullopt;
    } catch (const std::exception &failure) {
        BusyPointer::restore();
        // Null when the failure came before the splash was made.
        if (m_splash)
            m_splash->close();
        Prompt::message(nullptr, QString::fromLocal8Bit(failure.what()), Prompt::Icon::Exclamation);
        return 1;
    }
}
