// One side of the History benchmark, a whole process: the program's History window over the
// data directory DIR, searching URL, shown and filled, then closed.
#include "app/clsMain.h"
#include "ui/frmHistory.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QTreeView>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QSettings settings(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/q.conf"),
                       QSettings::IniFormat);
    clsMain core(QString::fromLocal8Bit(argv[1]) + u'/', settings);
    auto *window = new frmHistory(core);
    window->findChild<QLineEdit *>(QStringLiteral("txtSearchURL"))
        ->setText(QString::fromLocal8Bit(argv[2]));
    window->findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
    window->show();
    int rows = 0;
    // Quitting closes the window, which goes when it closes.
    QTimer::singleShot(0, &app, [window, &rows] {
        window->repaint();
        rows =
            window->findChild<QTreeView *>(QStringLiteral("lstSubmissions"))->model()->rowCount();
        QApplication::quit();
    });
    const int status = QApplication::exec();
    return status == 0 && rows > 0 ? 0 : 1;
}
