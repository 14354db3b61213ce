// The update window as the user sees it: its labels and button through a whole update, a
// refused file, a busy client, and the window closed while a file is on its way.
#include "ui/frmUpdateEngines.h"

#include "WindowTestKit.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace WindowTestKit;

namespace {

// Drives the real update window against a local server and compares its labels, its button, the
// files on disk and the number of requests. The paths and kFiles follow the order in which the
// update asks: engqvr.dat, then catqvr.dat, then category.qvr. Each test starts from the server,
// core and old files that init makes, and sets its answers before it calls updateEngineData. The
// outcome comes through the event loop, so a test waits for a text or a request before it checks
// further.
const QByteArray kEnginePath = "/quorvane/enginedata/engqvr.dat";
const QByteArray kRequestPath = "/quorvane/enginedata/catqvr.dat";
const QByteArray kCategoryPath = "/quorvane/enginedata/category.qvr";
const QStringList kFiles = {"engqvr.dat", "catqvr.dat", "category.qvr"};
const QByteArray kEngines =
    "\"Alpha\",\"UK\",\"engine\",\"N\",\"GET\",\"http://a/\",\"u=<url>\"\r\n"
    "END,,,,,,";

// Widgets are found by object name, since their texts change during an update. The callers use the
// pointer at once, so the name must match the one set in the window.
QLabel *label(QWidget &window, const char *name)
{
    return window.findChild<QLabel *>(QString::fromLatin1(name));
}

QPushButton *button(QWidget &window)
{
    return window.findChild<QPushButton *>(QStringLiteral("Command1"));
}

} // namespace

// Qt Test runs init again before each test and each data row, so no row sees the files or request
// count of another. The windows are locals that refer to the desk's core, so each is gone before
// init replaces the desk.
class tst_frmUpdateEngines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fullUpdate();
    void refusedSecondFile_data();
    void refusedSecondFile();
    void busyWhileAFileIsOnItsWay();
    void closedWhileAFileIsOnItsWay_data();
    void closedWhileAFileIsOnItsWay();

private:
    void writeOldFiles();
    QByteArray fileIn(int i) const { return readBytes(m_desk->data + kFiles.at(i)); }

    std::unique_ptr<Desk> m_desk;
    std::unique_ptr<LoopbackServer> m_server;
};

void tst_frmUpdateEngines::init()
{
    // The server has to listen before its address can be stored, and the address is stored before
    // newCore so that the new core starts with it.
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->isListening());
    m_desk = std::make_unique<Desk>(false);
    m_desk->settings->setValue(QStringLiteral("Preference/UpdateServer"), m_server->url(QString()));
    m_desk->newCore();
    writeOldFiles();
}

void tst_frmUpdateEngines::writeOldFiles()
{
    for (const QString &name : kFiles)
        QVERIFY(writeBytes(m_desk->data + name, "old " + name.toUtf8()));
}

void tst_frmUpdateEngines::fullUpdate()
{
    // The file must be saved without the spaces at both ends and with a line break added after
    // END: the check below wants exactly kEngines plus \r\n.
    m_server->setAnswer(kEnginePath, LoopbackServer::Answer::ok("  " + kEngines + "  "));
    m_server->setAnswer(kRequestPath, LoopbackServer::Answer::ok("[Alpha]\r\nOther=1"));
    m_server->setAnswer(kCategoryPath, LoopbackServer::Answer::ok("Arts\r\nBusiness"));
    frmUpdateEngines window(*m_desk->core);
    QSignalSpy closed(&window, &frmUpdateEngines::closed);
    QVERIFY(showActive(window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Update Engine Data"));
    QCOMPARE(label(window, "Label1")->text(),
             QStringLiteral("Please wait while updating your engine data ....."));
    QCOMPARE(label(window, "Label2")->text(),
             QStringLiteral("Connecting to host: 127.0.0.1 ....."));
    QCOMPARE(button(window)->text(), QStringLiteral("&Cancel"));
    QCOMPARE(label(window, "Label1")->palette().color(QPalette::WindowText), QColor(Qt::blue));

    window.updateEngineData();
    // The button turning to Close marks the end of the update. The files are read after it without
    // waiting, so they must be in place by then.
    QVERIFY(runUntil([&] { return button(window)->text() == QLatin1String("Close"); }));
    QCOMPARE(label(window, "Label1")->text(),
             QStringLiteral("Engines file have been successfully updated. We recommend that "
                            "you update your Engine Data every two weeks."));
    QVERIFY(label(window, "Label2")->isHidden());
    QCOMPARE(fileIn(0), kEngines + "\r\n");
    QCOMPARE(fileIn(1), QByteArray("[Alpha]\r\nOther=1\r\n"));
    QCOMPARE(fileIn(2), QByteArray("Arts\r\nBusiness\r\n"));

    // The button holds the focus: Enter closes the window.
    QCOMPARE(QApplication::focusWidget(), button(window));
    QTest::keyClick(button(window), Qt::Key_Return);
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(m_server->requestCount(), 3);
}

void tst_frmUpdateEngines::refusedSecondFile_data()
{
    QTest::addColumn<LoopbackServer::Answer>("answer");
    // The first row is refused for its body alone, as the HTTP answer is a success; the second for
    // its status, as its body does not say not found.
    QTest::newRow("page saying not found")
        << LoopbackServer::Answer::ok("<html>The file was Not Found</html>");
    QTest::newRow("HTTP 404") << LoopbackServer::Answer::withStatus(404, "<html>Gone</html>");
}

void tst_frmUpdateEngines::refusedSecondFile()
{
    QFETCH(LoopbackServer::Answer, answer);
    m_server->setAnswer(kEnginePath, LoopbackServer::Answer::ok(kEngines));
    m_server->setAnswer(kRequestPath, answer);
    m_server->setAnswer(kCategoryPath, LoopbackServer::Answer::ok("Arts"));
    frmUpdateEngines window(*m_desk->core);
    window.show();
    window.updateEngineData();
    const QString error = QStringLiteral(
        "Error occur when update engine data, please try again later. "
        "If you still have problem to update the engine data. please contact us for this problem.");
    QVERIFY(runUntil([&] { return label(window, "Label1")->text() == error; }));
    // Label2 is emptied but stays visible here, while success and the busy message hide it.
    QCOMPARE(label(window, "Label2")->text(), QString());
    QVERIFY(label(window, "Label2")->isVisible());
    QCOMPARE(button(window)->text(), QStringLiteral("&Cancel"));
    // The set stays whole: the engine data file that had arrived is not put in place.
    QCOMPARE(fileIn(0), QByteArray("old engqvr.dat"));
    QCOMPARE(fileIn(1), QByteArray("old catqvr.dat"));
    QCOMPARE(fileIn(2), QByteArray("old category.qvr"));
    // Two requests mean that the update stopped at the refused file and never asked for
    // category.qvr, though an answer was ready.
    QCOMPARE(m_server->requestCount(), 2);
}

void tst_frmUpdateEngines::busyWhileAFileIsOnItsWay()
{
    m_server->setAnswer(kEnginePath, LoopbackServer::Answer::hang());
    frmUpdateEngines window(*m_desk->core);
    window.show();
    window.updateEngineData();
    QVERIFY(m_server->waitForRequests(1));
    // The first request has reached the server by now, so this call finds an update under way. Its
    // message is checked without waiting and must be set before the call returns.
    window.updateEngineData();
    QCOMPARE(
        label(window, "Label1")->text(),
        QStringLiteral(
            "Quorvane has detected that there are some problems with your internet connection. "
            "Please check your connection and try again. "
            "If you think this is our server problem please contact us for this program."));
    QVERIFY(label(window, "Label2")->isHidden());
    QCOMPARE(button(window)->text(), QStringLiteral("&Cancel"));
    QCOMPARE(m_server->requestCount(), 1);
}

void tst_frmUpdateEngines::closedWhileAFileIsOnItsWay_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("access key") << "alt-c";
    QTest::newRow("close box") << "close";
}

void tst_frmUpdateEngines::closedWhileAFileIsOnItsWay()
{
    QFETCH(QString, how);
    // The answer is kept back until the window has gone.
    m_server->setAnswer(kEnginePath, LoopbackServer::Answer::ok("engines").heldBack());
    // Were the update to go on after the close, its next request would be answered and counted,
    // and the last checks would catch it.
    m_server->setDefaultAnswer(LoopbackServer::Answer::ok("more"));
    frmUpdateEngines window(*m_desk->core);
    QSignalSpy closed(&window, &frmUpdateEngines::closed);
    QVERIFY(showActive(window));
    window.updateEngineData();
    QVERIFY(m_server->waitForRequests(1));
    if (how == QLatin1String("button"))
        QTest::mouseClick(button(window), Qt::LeftButton);
    else if (how == QLatin1String("alt-c"))
        QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    else
        window.close();
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(closed.count(), 1);
    // The answer comes after all: nothing is written and nothing more is asked for.
    m_server->releaseHeld();
    // The checks below expect that nothing happens, so they wait until the server is done with the
    // late answer and the posted events have run; checked sooner, they could pass too early.
    QTRY_COMPARE(m_server->inFlight(), 0);
    Fixtures::flushPostedEvents();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(fileIn(i), "old " + kFiles.at(i).toUtf8());
    QCOMPARE(m_server->requestCount(), 1);
    QVERIFY(!m_desk->core->engineDataUpdate());
}

QTEST_MAIN(tst_frmUpdateEngines)
#include "tst_frmUpdateEngines.moc"
