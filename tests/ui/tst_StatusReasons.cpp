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
    bool runToReport(frmStatus &window);

    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<Desk> m_desk;
    std::unique_ptr<Boxes> m_boxes;
};

void tst_StatusReasons::init()
{
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->isListening());
    m_desk = std::make_unique<Desk>(false);
    m_desk->settings->setValue(QStringLiteral("Preference/AccessType"), QStringLiteral("1"));
    m_desk->settings->setValue(QStringLiteral("Preference/TimeOut"), QStringLiteral("5"));
    m_desk->newCore();
    m_boxes = std::make_unique<Boxes>();
}

void tst_StatusReasons::cleanup()
{
    m_boxes.reset();
    m_desk.reset();
    m_server.reset();
}

QByteArray tst_StatusReasons::engineLine(const QString &name, const QString &path) const
{
    const QByteArray url = path.isEmpty() ? QByteArray() : m_server->url(path).toUtf8();
    return name.toUtf8() + ",UK,engine,N,GET," + url + ",u=<url>&k=<password>\r\n";
}

bool tst_StatusReasons::runToReport(frmStatus &window)
{
    return runUntil([&] { return shown(window, "Frame1_1"); });
}

void tst_StatusReasons::reasonsAndToolTips()
{
    m_server->setAnswer("/ok", Answer::ok("<html>thanks</html>"));
    m_server->setAnswer("/gone", Answer::withStatus(403, "<html>no</html>"));
    const QByteArray refused = "Shut,UK,engine,N,GET,http://127.0.0.1:"
        + QByteArray::number(closedPort()) + "/x,u=<url>\r\n";
    QVERIFY(m_desk->selectEngines(engineLine(QStringLiteral("Fine"), QStringLiteral("/ok"))
                                  + engineLine(QStringLiteral("Barred"), QStringLiteral("/gone"))
                                  + refused + engineLine(QStringLiteral("Empty"), QString())));
    frmStatus window(*m_desk->core);
    showActive(window);
    QTreeView *list = child<QTreeView>(window, QStringLiteral("ListView1"));
    QAbstractItemModelTester tester(list->model());
    QCOMPARE(list->model()->columnCount(), 3);
    QCOMPARE(list->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Reason"));
    window.startRun(siteProfile());
    QVERIFY(runToReport(window));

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
    QVERIFY2(tip.startsWith(QStringLiteral("GET ") + m_server->url(QStringLiteral("/ok"))),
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
    m_server->setAnswer("/first", stopped ? Answer::hang() : Answer::ok("<p>thanks</p>"));
    m_server->setAnswer("/gone", Answer::withStatus(403));
    m_server->setAnswer("/last", Answer::ok("<p>thanks</p>"));
    QVERIFY(m_desk->selectEngines(engineLine(QStringLiteral("First"), QStringLiteral("/first"))
                                  + engineLine(QStringLiteral("Barred"), QStringLiteral("/gone"))
                                  + engineLine(QStringLiteral("Last"), QStringLiteral("/last"))));
    frmStatus window(*m_desk->core);
    showActive(window);
    QSignalSpy retry(&window, &frmStatus::retryRequested);
    QPushButton *cmdRetryFailed = child<QPushButton>(window, QStringLiteral("cmdRetryFailed"));
    QVERIFY(cmdRetryFailed);
    window.startRun(siteProfile());
    if (stopped) {
        QVERIFY(m_server->waitForRequests(1));
        QTest::mouseClick(command1(window, 0), Qt::LeftButton);
    }
    QVERIFY(runToReport(window));
    QVERIFY(cmdRetryFailed->isEnabled());
    // By its access key, as the keyboard alone reaches it.
    QVERIFY(showActive(window));
    QTest::keyClick(&window, Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(retry.count(), 1);
    QCOMPARE(retry.first().first().toStringList(), retried);

    // The selection the retry makes is those engines in that order.
    QCOMPARE(m_desk->core->selectForRetry(retried), int(retried.size()));
    QStringList selected;
    for (int row = 0; row < m_desk->core->selection().list().count(); ++row)
        selected << m_desk->core->selection().list().recordAt(row).EngineName;
    QCOMPARE(selected, retried);
}

QTEST_MAIN(tst_StatusReasons)
#include "tst_StatusReasons.moc"
