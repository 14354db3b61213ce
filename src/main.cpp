#include "app/clsMain.h"
#include "core/Directories.h"
#include "prefs/PreferenceStore.h"
#include "prefs/Preferences.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QMessageBox>
#include <QSettings>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));

    const QString dataDirectory = Directories::getDataDirectory();

    QSettings settings;
    PreferenceStore store(settings);
    Preferences preferences;
    if (const auto message = readPreferences(store, preferences))
        QMessageBox::warning(nullptr, QStringLiteral("Quorvane"), *message);

    clsMain core(dataDirectory, preferences);
    core.display();

    frmMain window;
    window.show();
    return QApplication::exec();
}
