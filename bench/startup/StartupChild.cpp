// The two programs the start-up benchmark starts: "program" runs the program's own start-up
// and ends once the main window is shown; "bare" shows one empty main window and ends.
#include "ui/Startup.h"

#include <QApplication>
#include <QMainWindow>
#include <QSettings>
#include <QTimer>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
    if (bare) {
        QMainWindow window;
        window.show();
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
        return QApplication::exec();
    }
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    QSettings settings;
    Startup startup(settings);
    if (const std::optional<int> status = startup.start())
        return *status == 0 ? 3 : *status;
    // Ends as the program does, without the windows' closing steps.
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}
