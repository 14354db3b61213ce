#include "app/clsMain.h"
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

    const QString dataDirectory = clsMain::getDataDirectory();

    QSettings settings;
    clsMain core(dataDirectory, settings);
    if (const auto message = core.readPreferences())
        QMessageBox::warning(nullptr, QStringLiteral("Quorvane"), *message);

    core.display();

    frmMain window;
    window.show();
    return QApplication::exec();
}
