#include "app/CoreDumps.h"
#include "ui/Startup.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char *argv[])
{
    switchOffCoreDumps();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    // The program ends when the main window unloads, not when its last window hides.
    QApplication::setQuitOnLastWindowClosed(false);

    QSettings settings;
    Startup startup(settings);
    if (const std::optional<int> status = startup.start())
        return *status;
    // The end: every window goes at once, none of their closing steps runs (quit() would close
    // each window first).
    QObject::connect(startup.mainWindow(), &frmMain::ended, &app,
                     [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}
