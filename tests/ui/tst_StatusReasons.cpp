// The status list's Reason column and row tooltips over runs against loopback engines, and
// "Retry failed" in the report view: exactly the engines that failed, were stopped or not sent.
#include "ui/frmStatus.h"

#include "EventWaits.h"
#include "SiteProfileFixture.h"
#include "StatusWindowKit.h"
#include "WindowTestKit.h"
#include "ui/StatusSortProxy.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

using namespace WindowTestKit;
using namespace StatusWindowKit;
using Answer = LoopbackServer::Answer;

class tst_StatusReasons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void reasonsAndToolTips();
    void retryFailed_data();
    void retryFailed();

private:
    QByteArray engineLine(const QString &name, const QString &path) const;

    std::unique_ptr<StatusRig> m_rig;
};

void tst_StatusReasons::init()
{
    m_rig = std::make_unique<StatusRig>();
    QVERIFY(m_rig->server.isListening());
}

void tst_StatusReasons::cleanup()
{
    m_rig.reset();
}

// The engines here send the password, which the tooltips must show masked.
QByteArray tst_StatusReasons::engineLine(const QString &name, const QString &path) const
{
    return m_rig->engineLine(name, path, "u=<url>&k=<password>");
}

void tst_StatusReasons::reasonsAndToolTips()
{
    m_rig->server.setAnswer("/ok", Answer::ok("<html>thanks</html>"));
    m_rig->server.setAnswer("/gone", Answer::withStatus(403, "<html>no</html>"));
    QVERIFY(
        m_rig->desk.selectEngines(engineLine(QStringLiteral("Fine"), QStringLiteral("/ok"))
                                  + engineLine(QStringLiteral("Barred"), QStringLiteral("/gone"))
                                  + m_rig->refusedLine(QStringLiteral("Shut"))
                                  + engineLine(QStringLiteral("Empty"), QString())));
    frmStatus window(*m_rig->desk.core);
    showActive(window);
    QTreeView *list = child<QTreeView>(window, QStringLiteral("ListView1"));
    QAbstractItemModelTester tester(list->model());
    QCOMPARE(list->model()->columnCount(), 3);
    QCOMPARE(list->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Reason"));
    window.startRun(siteProfile());
    QVERIFY(waitForReport(window));

    QAbstractItemModel *model = list->model();
    QStringList shownRows;
    for (int r = 0; r < model->rowCount(); ++r)
        shownRows << model->index(r, 0).data().toString() + u'='
                + model->index(r, 1).data().toString() + u'='
                + model->index(r, 2).data().toString();
    QCOMPARE(shownRows,
             (QStringList {"Fine=Success=200 OK", "Barred=Unsuccess=403 Forbidden",
                           "Shut=Unsuccess=refused", "Empty=Unsuccess=nothing to send"}));
    // The tooltip names the address with the password masked, and the time taken.
    const QString tip = model->index(0, 2).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.startsWith(QStringLiteral("GET ") + m_rig->server.url(QStringLiteral("/ok"))),
             qPrintable(tip));
    QVERIFY2(!tip.contains(QLatin1String("secret")) && tip.contains(QLatin1String("*****")),
             qPrintable(tip));
    QVERIFY2(tip.contains(QLatin1String("Time taken: ")), qPrintable(tip));
    QCOMPARE(model->index(0, 0).data(Qt::ToolTipRole).toString(), tip);
    // The reason column sorts on the window's one flag as the others do: descending first.
    auto *sorted = window.findChild<StatusSortProxy *>();
    QVERIFY(sorted);
    sorted->columnClick(2);
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("refused"));
    QCOMPARE(model->index(3, 2).data().toString(), QStringLiteral("200 OK"));
}

void tst_StatusReasons::retryFailed_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QStringList>("retried");
    QTest::newRow("run to its end") << false << QStringList {"Barred"};
    // Stopped while First waits: it is stopped, the two after it never sent.
    QTest::newRow("stopped midway") << true << QStringList {"First", "Barred", "Last"};
}

void tst_StatusReasons::retryFailed()
{
    QFETCH(bool, stopped);
    QFETCH(QStringList, retried);
    m_rig->server.setAnswer("/first", stopped ? Answer::hang() : Answer::ok("<p>thanks</p>"));
    m_rig->server.setAnswer("/gone", Answer::withStatus(403));
    m_rig->server.setAnswer("/last", Answer::ok("<p>thanks</p>"));
    QVERIFY(
        m_rig->desk.selectEngines(engineLine(QStringLiteral("First"), QStringLiteral("/first"))
                                  + engineLine(QStringLiteral("Barred"), QStringLiteral("/gone"))
                                  + engineLine(QStringLiteral("Last"), QStringLiteral("/last"))));
    frmStatus window(*m_rig->desk.core);
    showActive(window);
    QSignalSpy retry(&window, &frmStatus::retryRequested);
    QPushButton *cmdRetryFailed = child<QPushButton>(window, QStringLiteral("cmdRetryFailed"));
    QVERIFY(cmdRetryFailed);
    window.startRun(siteProfile());
    if (stopped) {
        QVERIFY(m_rig->server.waitForRequests(1));
        QTest::mouseClick(command1(window, 0), Qt::LeftButton);
    }
    QVERIFY(waitForReport(window));
    QVERIFY(cmdRetryFailed->isEnabled());
    // By its access key, as the keyboard alone reaches it.
    QVERIFY(showActive(window));
    QTest::keyClick(&window, Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(retry.count(), 1);
    QCOMPARE(retry.first().first().toStringList(), retried);

    // The selection the retry makes is those engines in that order.
    QCOMPARE(m_rig->desk.core->selectForRetry(retried), int(retried.size()));
    QStringList selected;
    for (int row = 0; row < m_rig->desk.core->selection().list().count(); ++row)
        selected << m_rig->desk.core->selection().list().recordAt(row).EngineName;
    QCOMPARE(selected, retried);
}

QTEST_MAIN(tst_StatusReasons)
#include "tst_StatusReasons.moc"
