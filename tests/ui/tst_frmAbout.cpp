// The Help menu: the about box with the build's version line, and the manual opened in the
// user's browser.
#include "MainWindowKit.h"

#include "ui/frmAbout.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

// Stands in for the user's browser.
class BrowserStandIn : public QObject
{
    Q_OBJECT
public:
    // Filled in the order the URLs arrive, so the test can still read it after the handler has
    // been taken off.
    QList<QUrl> opened;

public Q_SLOTS:
    // Has to stay a slot: setUrlHandler() is given only the name "open" and finds the method
    // through the meta-object.
    void open(const QUrl &url) { opened.append(url); }
};

class tst_frmAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void menuCaptions();
    void aboutBoxFromTheMenu();
    void contentsOpensTheManual();
};

void tst_frmAbout::initTestCase()
{
    // Moves the standard paths to Qt's test locations. It has to run before a kit is built, so
    // that no window starts on the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_frmAbout::menuCaptions()
{
    MainWindowKit kit;
    kit.writeEngines(2);
    BoxLog log;
    QCOMPARE(kit.start(), std::nullopt);
    const QStringList file = {"&New Session",
                              "&Load existing session",
                              "&Save current Session",
                              "",
                              "&Update engine data",
                              "&Configuration",
                              "",
                              "&Exit"};
    for (int i = 0; i < file.size(); ++i) {
        QAction *item = kit.find<QAction>(QStringLiteral("mnuFileItems_%1").arg(i));
        // An empty caption in the list stands for a separator. Index 3 has "", so mnuFileItems_3
        // must be one, and its text is left to the loop over all menus below.
        QCOMPARE(item->isSeparator(), file[i].isEmpty());
        if (!file[i].isEmpty())
            QCOMPARE(item->text(), file[i]);
    }
    const QStringList help = {"&Contents", "", "&About Quorvane"};
    for (int i = 0; i < help.size(); ++i) {
        QAction *item = kit.find<QAction>(QStringLiteral("mnuHelpItems_%1").arg(i));
        QCOMPARE(item->isSeparator(), help[i].isEmpty());
        if (!help[i].isEmpty())
            QCOMPARE(item->text(), help[i]);
    }
    // A separator is a line alone: no text of its own that a style could draw beside it.
    for (const QMenu *menu : kit.window()->findChildren<QMenu *>()) {
        for (const QAction *item : menu->actions()) {
            if (item->isSeparator())
                QVERIFY2(item->text().isEmpty(), qPrintable(item->objectName()));
        }
    }
}

void tst_frmAbout::aboutBoxFromTheMenu()
{
    MainWindowKit kit;
    kit.writeEngines(2);
    BoxLog log;
    QCOMPARE(kit.start(), std::nullopt);
    QString version;
    QString title;
    bool modal = false;
    // Set up before the trigger, because the handler runs while the box is open. It closes the box
    // through OK, and the locals it fills are checked once trigger() is back.
    whenModalOpens([&](QWidget *box) {
        title = box->windowTitle();
        // Stays false if another kind of window opens or if the box is not modal, so the one check
        // below covers both.
        modal = qobject_cast<frmAbout *>(box) && box->isModal();
        version = box->findChild<QLabel *>(QStringLiteral("lblVersion"))->text();
        box->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    kit.find<QAction>(QStringLiteral("mnuHelpItems_2"))->trigger();
    QVERIFY(modal);
    QCOMPARE(title, QStringLiteral("About Quorvane"));
    // The macro must expand to a string literal, since it is joined to the text before it at
    // compile time.
    QCOMPARE(version, QStringLiteral("Quorvane Version " QUORVANE_PROJECT_VERSION));
    // The box must be gone from the window's children when trigger() returns, not merely hidden.
    QVERIFY(kit.window()->findChildren<frmAbout *>().isEmpty());
}

void tst_frmAbout::contentsOpensTheManual()
{
    MainWindowKit kit;
    kit.writeEngines(2);
    BoxLog log;
    QCOMPARE(kit.start(), std::nullopt);
    BrowserStandIn browser;
    // The handler catches the "file" scheme only, which is enough for a manual on the local disk.
    // It is taken off right after the trigger, because browser is a local object and must not stay
    // registered after it is destroyed.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
    kit.find<QAction>(QStringLiteral("mnuHelpItems_0"))->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    // Comes before first(), which needs a list that is not empty.
    QCOMPARE(browser.opened.size(), 1);
    const QUrl url = browser.opened.first();
    QVERIFY(url.isLocalFile());
    QVERIFY(url.toLocalFile().endsWith(QStringLiteral("/help/index.html")));
    // In a build tree the bundled manual is the one in the sources.
    QCOMPARE(
        QFileInfo(url.toLocalFile()).canonicalFilePath(),
        QFileInfo(QStringLiteral(QUORVANE_SOURCE_DATA "/help/index.html")).canonicalFilePath());
    QVERIFY(log.boxes.isEmpty());
}

QTEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
