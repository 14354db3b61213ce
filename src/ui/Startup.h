#pragma once

#include <QString>

#include <memory>
#include <optional>

class DataDirectoryLock;
class QSettings;
class clsMain;
class frmMain;
class frmSplash;

// Main: the order of start-up under one error trap. The splash, the data directory, the
// preferences, the one core object and the main window's load step; the objects live as long
// as this one.
class Startup
{
public:
    // settings is the per-user store. Without a data directory the per-user one is used.
    explicit Startup(QSettings &settings, std::optional<QString> dataDirectory = std::nullopt);
    ~Startup();

    // Runs start-up. Nothing when the program is to go on to its event loop; otherwise the exit
    // status to end with now: 0 after the first download was refused, 1 after a failure and
    // its message, or when another window program already runs on the data directory.
    std::optional<int> start();

    clsMain *core() const { return m_core.get(); }
    frmMain *mainWindow() const { return m_window.get(); }
    frmSplash *splash() const { return m_splash.get(); }

    static QString alreadyRunningMessage()
    {
        return QStringLiteral("Quorvane is already running.");
    }

private:
    bool lockDataDirectory();

    QSettings &m_settings;
    std::optional<QString> m_dataDirectory;
    // Held while the program runs: one window program per data directory.
    std::unique_ptr<DataDirectoryLock> m_lock;
    std::unique_ptr<frmSplash> m_splash;
    std::unique_ptr<clsMain> m_core;
    std::unique_ptr<frmMain> m_window;
};
