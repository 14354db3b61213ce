// Starts the program over a copy of a fixture data directory, brings its windows into the
// states worth showing and writes what the screen shows of each as a PNG. Run it under Xvfb
// through the screenshots script next to it.
#include "ShootKit.h"
#include "ShootPages.h"
#include "ShootPagesRun.h"
#include "ShootStatus.h"
#include "app/clsMain.h"
#include "ui/Prompt.h"
#include "ui/Startup.h"
#include "ui/frmAbout.h"
#include "ui/frmMain.h"
#include "ui/frmSplash.h"
#include "ui/frmUpdateEngines.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

namespace {

// What the screen shows of the widgets, measured once they are laid out and painted.
bool shoot(const QString &file, std::initializer_list<const QWidget *> widgets)
{
    settle();
    // An empty rectangle united with the first frame gives that frame, so the area grows until it
    // encloses all the widgets. frameGeometry() is in screen coordinates for top-level windows but
    // relative to the parent for a child, so pass windows.
    QRect area;
    for (const QWidget *widget : widgets)
        area = area.united(widget->frameGeometry());
    QScreen *screen = QGuiApplication::primaryScreen();
    // A window partly off the screen is cut to its visible part, as there are no pixels to grab
    // beyond it.
    area = area.intersected(screen->geometry());
    // Window 0 is the whole desktop, so anything lying over the area is in the picture too: popups
    // come out stacked as the user sees them, and a window left open would cover the subject.
    const bool saved =
        screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

// Copies the plain files of one folder, not its subfolders, and stops at the first failure,
// leaving the earlier copies in place. The target name is joined as text, so the second path must
// end in a slash.
bool copyFixture(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString &name : source.entryList(QDir::Files)) {
        // QFile::copy refuses to overwrite, so a file of that name has to go first.
        QFile::remove(to + name);
        if (!QFile::copy(source.filePath(name), to + name))
            return false;
    }
    return true;
}

// A first start on a data folder without engine data, answered Yes: the update window comes
// up in front of the main window, the starter catalogue copied from the bundled data.
bool shootFirstRun(const QTemporaryDir &home, const QString &bundled, const QString &out)
{
    const QString data = home.filePath(QStringLiteral("first/"));
    QDir().mkpath(data);
    QFile::copy(bundled + QStringLiteral("/coundata.qvr"), data + QStringLiteral("coundata.qvr"));
    QFile::copy(bundled + QStringLiteral("/enginedata/category.qvr"),
                data + QStringLiteral("category.qvr"));
    QSettings settings(home.filePath(QStringLiteral("first.conf")), QSettings::IniFormat);
    // Set before start(), since the questions come up inside it and a real box would wait for a
    // click that nobody makes.
    Prompt::setBoxAnswerer([](const Prompt::Box &) { return QMessageBox::Yes; });
    Startup startup(settings, data);
    // A true result of start() means the program did not start, hence the negation; main tests it
    // the same way.
    const bool started = !startup.start();
    Prompt::setBoxAnswerer({});
    auto *update = startup.mainWindow()->findChild<frmUpdateEngines *>();
    if (!started || !update)
        return false;
    settle(1500);
    const bool ok = shoot(out + QStringLiteral("first-run.png"), {startup.mainWindow(), update});
    update->close();
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    // Built before the count is checked, because QApplication takes Qt's own options, such as
    // -platform, out of argc and argv.
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER FIXTURE-FOLDER BUNDLED-DATA-FOLDER\n",
                     argv[0]);
        return 2;
    }
    // The trailing slash matters: the picture steps append their file names to this as text.
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    QDir().mkpath(out);
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("data/"));
    const QString bundled = QString::fromLocal8Bit(argv[3]);
    // Later steps write into this folder, so they work on a copy. The two bundled files are copied
    // without removing a target first: a fixture that already holds coundata.qvr or category.qvr
    // ends the program here.
    if (!copyFixture(QString::fromLocal8Bit(argv[2]), data)
        || !QFile::copy(bundled + QStringLiteral("/coundata.qvr"),
                        data + QStringLiteral("coundata.qvr"))
        || !QFile::copy(bundled + QStringLiteral("/enginedata/category.qvr"),
                        data + QStringLiteral("category.qvr"))) {
        std::fprintf(stderr, "cannot copy the fixture data\n");
        return 1;
    }
    QSettings settings(home.filePath(QStringLiteral("Quorvane.conf")), QSettings::IniFormat);
    // With &= the right side runs even when ok is already false, so one failed picture does not
    // hold back the later ones but still makes the exit code 1.
    bool ok = true;

    {
        frmSplash splash;
        splash.load();
        ok &= shoot(out + QStringLiteral("splash.png"), {&splash});
    }
    ok &= shootFirstRun(home, bundled, out);

    Startup startup(settings, data);
    if (startup.start()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    frmMain &window = *startup.mainWindow();
    ok &= shoot(out + QStringLiteral("profile-tab.png"), {&window});

    window.findChild<QPushButton *>(QStringLiteral("Command1_1"))->click();
    auto *catalogue = window.findChild<QTreeView *>(QStringLiteral("ListView1"));
    // Select without Clear adds each row to the highlight, so all six are marked when cmdSelect_0
    // is pressed.
    for (int row : {2, 3, 5, 8, 13, 21}) {
        catalogue->selectionModel()->select(catalogue->model()->index(row, 0),
                                            QItemSelectionModel::Select
                                                | QItemSelectionModel::Rows);
    }
    window.findChild<QPushButton *>(QStringLiteral("cmdSelect_0"))->click();
    window.findChild<QAction *>(QStringLiteral("mnuFilterSelect_2"))->trigger();
    // Leaves just row 30 highlighted for the picture, not the six rows used above.
    catalogue->selectionModel()->clearSelection();
    catalogue->selectionModel()->select(catalogue->model()->index(30, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ok &= shoot(out + QStringLiteral("engine-tab.png"), {&window});

    window.findChild<QPushButton *>(QStringLiteral("cmdFilter"))->click();
    auto *popup = window.findChild<QMenu *>(QStringLiteral("mnuPopup"));
    settle();
    ok &= shoot(out + QStringLiteral("type-popup.png"), {&window, popup});
    popup->close();

    {
        frmAbout about(&window);
        about.show();
        ok &= shoot(out + QStringLiteral("about.png"), {&about});
    }
    // These steps share the window and the data folder, and their order counts: shootStatusWindows
    // replaces the engine catalogue in engqvr.dat with its own short one, so it comes after the
    // pictures that need the fixture's engines.
    ok &= shootPagesWindow(window, data, out, shoot);
    ok &= shootPagesRun(window, data, out, shoot);
    ok &= shootStatusWindows(window, *startup.core(), data, out, shoot);
    return ok ? 0 : 1;
}
