// The status window and the history: a run whose history file is damaged goes on to its report,
// the window says once what became of the file, and the run is kept in the new one.
#include "ui/frmStatus.h"

#include "EventWaits.h"
#include "SiteProfileFixture.h"
#include "WindowTestKit.h"

#include <QDir>
#include <QTest>

using namespace WindowTestKit;

class tst_frmStatusHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void damagedHistoryIsToldOnceAndTheRunGoesOn();
};

void tst_frmStatusHistory::damagedHistoryIsToldOnceAndTheRunGoesOn()
{
    LoopbackServer server;
    QVERIFY(server.isListening());
    server.setAnswer("/ok", LoopbackServer::Answer::ok("<html>thanks</html>"));
    Desk desk(false);
    desk.settings->setValue(QStringLiteral("Preference/AccessType"), QStringLiteral("1"));
    desk.newCore();
    QVERIFY(writeBytes(desk.data + QStringLiteral("ledger.sqlite"), QByteArray(5000, 'x')));
    const QByteArray url = server.url(QStringLiteral("/ok")).toUtf8();
    QVERIFY(desk.selectEngines("One,UK,engine,N,GET," + url + ",u=<url>\r\nTwo,UK,engine,N,GET,"
                               + url + ",u=<url>\r\n"));
    Boxes boxes;
    frmStatus window(*desk.core);
    showActive(window);
    window.startRun(siteProfile());
    QVERIFY(runUntil(
        [&] { return !window.findChild<QWidget *>(QStringLiteral("Frame1_1"))->isHidden(); }));
    QCOMPARE(boxes.texts().size(), 2);
    QVERIFY2(boxes.texts().first().contains(QLatin1String("set aside")),
             qPrintable(boxes.texts().first()));
    QCOMPARE(boxes.asked.first().icon, Prompt::Icon::Exclamation);
    QCOMPARE(boxes.texts().last(), QStringLiteral("Submission done !"));
    QCOMPARE(QDir(desk.data).entryList({QStringLiteral("ledger.sqlite.corrupt-*")}).size(), 1);
    // Written as the run ends, before the window closes.
    QTRY_COMPARE(desk.core->historyRuns().size(), 1);
    QCOMPARE(desk.core->historyRuns().first().successCount, 2);
}

QTEST_MAIN(tst_frmStatusHistory)
#include "tst_frmStatusHistory.moc"
