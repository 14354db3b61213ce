// Start with IndexNow engines selected, on the real main window: the site's key file is fetched
// first; when it is missing or holds something else a question says so, and Cancel sends
// nothing while Yes goes on with the run.
#include "LoopbackServer.h"
#include "MainWindowKit.h"

#include "ui/frmStatus.h"

#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace {

// The Password box holds ten characters.
const QByteArray kKey = "0123456789";

} // namespace

class tst_KeyQuestion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keyFileIsCheckedBeforeTheRun_data();
    void keyFileIsCheckedBeforeTheRun();

private:
    LoopbackServer m_server;
};

void tst_KeyQuestion::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.isListening());
    m_server.setAnswer("/indexnow", LoopbackServer::Answer::ok(""));
}

void tst_KeyQuestion::keyFileIsCheckedBeforeTheRun_data()
{
    QTest::addColumn<int>("keyStatus");
    QTest::addColumn<QByteArray>("keyBody");
    QTest::addColumn<QString>("said"); // empty: no question
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("runs");

    QTest::newRow("key in place") << 200 << kKey + "\n" << QString() << QMessageBox::Yes << true;
    QTest::newRow("missing, cancelled")
        << 404 << QByteArray("no") << "is missing" << QMessageBox::Cancel << false;
    QTest::newRow("other key, go on")
        << 200 << QByteArray("someone else's key") << "holds something other than the key"
        << QMessageBox::Yes << true;
}

void tst_KeyQuestion::keyFileIsCheckedBeforeTheRun()
{
    QFETCH(int, keyStatus);
    QFETCH(QByteArray, keyBody);
    QFETCH(QString, said);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, runs);

    m_server.clearRequests();
    m_server.setAnswer("/" + kKey + ".txt", LoopbackServer::Answer::withStatus(keyStatus, keyBody));
    MainWindowKit kit;
    kit.settings->setValue(QStringLiteral("Preference/AccessType"), QStringLiteral("1"));
    const QByteArray site = m_server.url(QStringLiteral("/")).toUtf8();
    kit.writeFile(QStringLiteral("engqvr.dat"),
                  "\"IndexNow\",\"UK\",\"engine\",\"N\",\"GET\",\""
                      + m_server.url(QStringLiteral("/indexnow")).toUtf8()
                      + "\",\"url=<url>&key=<password>\"\r\n"
                        "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    kit.writeFullSession(QStringLiteral("Business"), site, kKey);
    BoxLog log;
    QCOMPARE(kit.start(), std::nullopt);
    kit.find<QPushButton>(QStringLiteral("Command1_1"))->click();
    kit.core().selection().selectAllEngines();
    log.answers = {QMessageBox::Yes, answer};
    kit.find<QPushButton>(QStringLiteral("Command1_0"))->click();

    const auto started = [&] { return kit.core().run() != nullptr; };
    if (runs) {
        QTRY_VERIFY_WITH_TIMEOUT(started(), 10000);
        QVERIFY(m_server.waitForRequests(2));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(log.boxes.size(), 2, 10000);
    }
    // The boxes before the run: the connection question, then the key question if any.
    QList<Prompt::Box> asked = log.boxes;
    asked.removeIf([](const Prompt::Box &box) { return box.text == "Submission done !"; });
    QCOMPARE(asked.size(), said.isEmpty() ? 1 : 2);
    if (!said.isEmpty()) {
        QVERIFY2(asked.last().text.contains(said), qPrintable(asked.last().text));
        // The key itself is never shown.
        QVERIFY(!asked.last().text.contains(QString::fromLatin1(kKey)));
        QCOMPARE(asked.last().icon, Prompt::Icon::Question);
        // Continue or Cancel, as the box reads to the user.
        QCOMPARE(asked.last().buttons, QMessageBox::Yes | QMessageBox::Cancel);
        const auto box = Prompt::newDialog(asked.last(), kit.window());
        QCOMPARE(box->button(QMessageBox::Yes)->text(), QStringLiteral("&Continue"));
        QVERIFY(box->button(QMessageBox::Cancel));
    }
    QCOMPARE(m_server.requests().first().path(), "/" + kKey + ".txt");
    if (!runs) {
        QVERIFY(!started());
        QCOMPARE(m_server.requestCount(), 1);
        QVERIFY(kit.window()->findChildren<frmStatus *>().isEmpty());
    }
}

QTEST_MAIN(tst_KeyQuestion)
#include "tst_KeyQuestion.moc"
