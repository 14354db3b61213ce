// Every window of the program placed on screens of two sizes at scale 1 and 2: its frame inside
// the screen's available area, and where it cannot fit, its title bar and menus on the screen.
// Screen size and scale are fixed when the application starts, so each case runs this test
// program again as a child on a screen of its own.
#include "MainWindowKit.h"

#include "ui/frmAbout.h"
#include "ui/frmPreference.h"
#include "ui/frmSplash.h"
#include "ui/frmStatus.h"
#include "ui/frmUpdateEngines.h"

#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const char kRuleVariable[] = "QUORVANE_PLACEMENT_RULE";

} // namespace

class tst_WindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void onScreen_data();
    void onScreen();
    // The child's part: skipped when the test program runs by itself.
    void windowsOfThisScreen();
};

void tst_WindowPlacement::onScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("rule"); // "inside", or "top-left" where a window may not fit
    QTest::newRow("2560x1440 at 1x") << QSize(2560, 1440) << "1"
                                     << "inside";
    QTest::newRow("2560x1440 at 2x") << QSize(2560, 1440) << "2"
                                     << "inside";
    QTest::newRow("1280x1024 at 1x") << QSize(1280, 1024) << "1"
                                     << "inside";
    QTest::newRow("1280x1024 at 2x") << QSize(1280, 1024) << "2"
                                     << "top-left";
}

void tst_WindowPlacement::onScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QString, scale);
    QFETCH(QString, rule);
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QVERIFY(Fixtures::writeBytes(
        config,
        QStringLiteral("{\"screens\": [{\"name\": \"one\", \"x\": 0, \"y\": 0, \"width\": "
                       "%1, \"height\": %2}]}")
            .arg(screen.width())
            .arg(screen.height())
            .toUtf8()));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    env.insert(QString::fromLatin1(kRuleVariable), rule);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("windowsOfThisScreen")});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains("PASS   : tst_WindowPlacement::windowsOfThisScreen()"),
             output.constData());
}

void tst_WindowPlacement::windowsOfThisScreen()
{
    const QString rule = qEnvironmentVariable(kRuleVariable);
    if (rule.isEmpty())
        QSKIP("run as a child of onScreen");
    MainWindowKit kit;
    kit.writeEngines(4);
    kit.writeFullSession();
    BoxLog log;
    QCOMPARE(kit.start(), std::nullopt);
    frmMain *main = kit.window();

    frmSplash splash;
    splash.load();
    frmStatus status(kit.core(), main);
    status.show();
    frmUpdateEngines update(kit.core(), main);
    update.show();
    frmAbout about(main);
    about.show();
    frmPreference preferences(kit.core(), main);
    preferences.show();

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (QWidget *window :
         std::initializer_list<QWidget *> {main, &splash, &status, &update, &about, &preferences}) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect frame = window->frameGeometry();
        const QString where = window->objectName() + QStringLiteral(": frame ")
            + QString::number(frame.x()) + u',' + QString::number(frame.y()) + u' '
            + QString::number(frame.width()) + u'x' + QString::number(frame.height())
            + QStringLiteral(" on ") + QString::number(area.width()) + u'x'
            + QString::number(area.height());
        QVERIFY2(area.contains(frame.topLeft()), qPrintable(where));
        const bool fits = frame.width() <= area.width() && frame.height() <= area.height();
        // The status window gives its panes' width up to fit any of these screens.
        if (rule == QLatin1String("inside") || window == &status)
            QVERIFY2(fits, qPrintable(where));
        if (fits)
            QVERIFY2(area.contains(frame), qPrintable(where));
    }
}

QTEST_MAIN(tst_WindowPlacement)
#include "tst_WindowPlacement.moc"
