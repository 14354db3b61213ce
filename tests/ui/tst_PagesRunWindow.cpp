// "Submit pages" on the real windows and core against a loopback site and IndexNow stand-in: a
// status row per engine and batch with its reason, a rate limit's wait on its row, Stop in the
// middle of a batch, the reports naming engines, the ledger's rows, a history not kept said once.
#include "DesktopUrls.h"
#include "LoopbackServer.h"
#include "MainWindowKit.h"
#include "StatusWindowKit.h"
#include "ledger/Ledger.h"
#include "report/HtmlReport.h"
#include "report/ReportFile.h"
#include "report/ReportText.h"
#include "ui/frmPages.h"
#include "ui/frmStatus.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>

using namespace StatusWindowKit;
using Answer = LoopbackServer::Answer;

namespace {

const QByteArray kKey = "f00dfeedf00dfeedf00dfeedf00dfeed";

// Gives an engine the section that makes it take pages in batches: the address they are sent to
// and the JSON body. The names in angle brackets go into the file as they stand; nothing here
// fills them in.
QByteArray batchSection(const QByteArray &name, const QString &action)
{
    return "[" + name + "]\r\nBatchMethod=JSON\r\nBatchAction=" + action.toUtf8()
        + "\r\nBatchData={\"host\": <host>, \"key\": <password>, \"keyLocation\": "
          "<keylocation>, \"urlList\": [<urllist>]}\r\n";
}

} // namespace

// Each test gets a new server, program and box log from init(). It first sets the server's answer,
// and the selection if it needs one, then calls submit(), and reads the outcome from the status
// window, the ledger's file, the reports and the server's count of requests. Answer and selection
// have to come before submit(), because the run is already going when that returns.
class tst_PagesRunWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sends the paths QStandardPaths gives to its test locations, away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();
    void enginesOfTheSelection_data();
    void enginesOfTheSelection();
    void rowPerBatch_data();
    void rowPerBatch();
    void rateLimitWaitOnTheRow();
    void batchNamesShownWhole_data();
    void batchNamesShownWhole();
    void stopMidBatch_data();
    void stopMidBatch();
    void historyNotKeptSaidOnce();

private:
    // The site's pages read in the Pages window, then "Submit pages"; the status window.
    frmStatus *submit(int pages);
    // The Reason column's texts, or with role Qt::ToolTipRole the rows' tooltips.
    QStringList reasons(frmStatus &status, int role = Qt::DisplayRole) const;
    // Rows of the ledger: "outcome http_status" and how many pages carry it.
    QStringList ledgerRows() const;
    // Takes the names of the engines the reports must list as good and as bad.
    void checkReports(frmStatus &status, const QStringList &good, const QStringList &bad);

    // The addresses in the session and the engine sections written by init() are this server's, so
    // it has to outlive the program that uses them.
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<MainWindowKit> m_kit;
    // The message boxes raised during a test; several tests rely on none or an exact number of
    // them.
    std::unique_ptr<BoxLog> m_log;
};

// The order counts: the server must listen before its address can be written, and the session and
// engine files must be complete before start().
void tst_PagesRunWindow::init()
{
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->isListening());
    m_kit = std::make_unique<MainWindowKit>();
    m_kit->writeEngines(2);
    const QByteArray site = m_server->url(QStringLiteral("/")).toUtf8();
    m_kit->writeFullSession(QStringLiteral("Business"), site, kKey);
    const QString request = m_kit->data + QStringLiteral("catqvr.dat");
    // The sections go behind what the file already holds. The line break in front keeps the first
    // header on a line of its own, however the file ended. Only these three names get a batch
    // section here, which is what the engine selection tests build on.
    m_kit->writeFile(QStringLiteral("catqvr.dat"),
                     Fixtures::readBytes(request) + "\r\n"
                         + batchSection("IndexNow", m_server->url(QStringLiteral("/indexnow")))
                         + batchSection("Engine 00", m_server->url(QStringLiteral("/e00")))
                         + batchSection("Engine 01", m_server->url(QStringLiteral("/e01"))));
    m_log = std::make_unique<BoxLog>();
    QCOMPARE(m_kit->start(), std::nullopt);
}

// The program goes first, while the box log and the server are still there for whatever its end
// may raise or send.
void tst_PagesRunWindow::cleanup()
{
    m_kit.reset();
    m_log.reset();
    m_server.reset();
}

// Walks the user's way: serve a sitemap of that many pages, read it in the Pages window, press the
// submit button. A step that fails returns null, which the caller turns into a failure with
// QVERIFY; the macro cannot be used in here, as it returns without a value. The run is not waited
// for.
frmStatus *tst_PagesRunWindow::submit(int pages)
{
    const QString root = m_server->url(QStringLiteral("/"));
    // The addresses run from p0 to p(pages - 1), all on the loopback site, so 10001 pages end with
    // p10000.
    QByteArray map = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (int i = 0; i < pages; ++i)
        map += "<url><loc>" + root.toUtf8() + "p" + QByteArray::number(i)
            + "</loc><lastmod>2026-12-01</lastmod></url>\n";
    m_server->setAnswer("/map.xml", Answer::ok(map + "</urlset>\n", "application/xml"));
    m_kit->find<QAction>(QStringLiteral("mnuFilePages"))->trigger();
    auto *pagesWindow = m_kit->window()->findChild<frmPages *>();
    if (!pagesWindow)
        return nullptr;
    pagesWindow->findChild<QLineEdit *>(QStringLiteral("txtSource"))
        ->setText(root + QStringLiteral("map.xml"));
    auto *read = pagesWindow->findChild<QPushButton *>(QStringLiteral("cmdRead"));
    read->click();
    // The end of the reading is told by the button being enabled again, so the click must have
    // disabled it before it returns. The long limit is for the sitemap of 10001 pages.
    if (!QTest::qWaitFor([&] { return read->isEnabled(); }, 20000))
        return nullptr;
    auto *send = pagesWindow->findChild<QPushButton *>(QStringLiteral("cmdSubmit"));
    // click() does nothing on a disabled button, so this stops here instead of looking for a
    // window that was never opened.
    if (!send->isEnabled())
        return nullptr;
    send->click();
    // Looked up right after the click: the window has to exist by the time the click returns.
    auto *status = m_kit->window()->findChild<frmStatus *>();
    // The status window alone while the run goes.
    if (status && (m_kit->window()->isVisible() || pagesWindow->isVisible()))
        return nullptr;
    return status;
}

// One text for each row, top to bottom. The role picks between the words shown in the cell and its
// tooltip.
QStringList tst_PagesRunWindow::reasons(frmStatus &status, int role) const
{
    QTreeView *view = child<QTreeView>(status, QStringLiteral("ListView1"));
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, 2).data(role).toString();
    return out;
}

// Reads the database file through a connection of its own, so it sees what was really stored and
// not what the program holds in memory. Rows alike in engine, outcome, status and batch size are
// counted together: 10001 accepted pages give "batch 10000: 10000" and "batch 1: 1". Two batches
// of the same size and outcome would fall into one line.
QStringList tst_PagesRunWindow::ledgerRows() const
{
    QStringList out;
    {
        // The inner block ends the life of the query and the connection object before
        // removeDatabase(), which must not be called while either is in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "look");
        db.setDatabaseName(m_kit->data + Ledger::fileName());
        db.open();
        QSqlQuery query(db);
        // The numbers stand for the selected columns: grouped by the first four, then ordered by
        // engine and, within it, by the larger batch first.
        query.exec(QStringLiteral("SELECT engine, outcome, http_status, batch_size, COUNT(*) "
                                  "FROM submissions GROUP BY 1, 2, 3, 4 ORDER BY 1, 4 DESC"));
        while (query.next())
            out << QStringLiteral("%1 %2 %3 batch %4: %5")
                       .arg(query.value(0).toString(), query.value(1).toString())
                       .arg(query.value(2).toInt())
                       .arg(query.value(3).toInt())
                       .arg(query.value(4).toInt());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return out;
}

// Compares the HTML file, the text shown in the window and the text file with what the report
// functions give for these engines. The expected text comes from the same functions the headers
// declare, so this checks which engines are listed and where the report ends up, not its wording.
// It waits for the report frame itself and can be called as soon as a run is ending.
void tst_PagesRunWindow::checkReports(frmStatus &status, const QStringList &good,
                                      const QStringList &bad)
{
    QTRY_VERIFY(shown(status, "Frame1_1"));
    const QString date = m_kit->core().reportDate();
    const SiteProfile profile = m_kit->window()->profile();
    const QString program = m_kit->core().programDirectory();
    QCOMPARE(Fixtures::readBytes(program + QStringLiteral("/report.html")),
             asWritten(buildHtmlReport(date, profile, good, bad)));
    // Numbers the names from 1, each on a line: " 1. Engine 00", then " 2. Engine 01". No names
    // give an empty text.
    auto list = [](const QStringList &names) {
        QString out;
        for (int i = 0; i < names.size(); ++i)
            out += QStringLiteral(" %1. %2\r\n").arg(i + 1).arg(names.at(i));
        return out;
    };
    const QString text = getReportText(date, profile, list(good), list(bad));
    QTest::mouseClick(cmdReport(status, 1), Qt::LeftButton);
    // The text box gives its lines back with \n alone, so the expected text is brought to that
    // form; the file below keeps \r\n.
    QCOMPARE(child<QPlainTextEdit>(status, QStringLiteral("txtReport"))->toPlainText(),
             QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    DesktopUrls editor(QStringLiteral("file"));
    QTest::mouseClick(cmdReport(status, 3), Qt::LeftButton);
    QCOMPARE(Fixtures::readBytes(program + QStringLiteral("/report.txt")), asWritten(text));
    // Pages are sent again from the Pages window, not by "Retry failed".
    QVERIFY(!child<QPushButton>(status, QStringLiteral("cmdRetryFailed"))->isEnabled());
}

// The rule behind the rows: the selected engines that have a batch section, in the order they were
// selected, and IndexNow when that leaves none. Engine 02 has no such section from init(), so it
// alone gives IndexNow, and beside the others it drops out.
void tst_PagesRunWindow::enginesOfTheSelection_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QStringList>("engines");
    QTest::newRow("none") << QStringList() << QStringList {"IndexNow"};
    QTest::newRow("no batch engine") << QStringList {"Engine 02"} << QStringList {"IndexNow"};
    QTest::newRow("batch engines of it") << QStringList {"Engine 02", "Engine 01", "Engine 00"}
                                         << QStringList {"Engine 01", "Engine 00"};
}

void tst_PagesRunWindow::enginesOfTheSelection()
{
    QFETCH(QStringList, selection);
    QFETCH(QStringList, engines);
    for (const QString &name : selection) {
        EngineRecord engine;
        // The name alone is set; the other fields keep their defaults.
        engine.EngineName = name;
        m_kit->core().selection().addSelectedEngine(engine);
    }
    QCOMPARE(m_kit->core().pagesEngines(), engines);
}

// Each row is one answer of the server to every batch, with all that must follow from it: the rows
// of the list, their reason and tooltip, and the ledger.
void tst_PagesRunWindow::rowPerBatch_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("meaning"); // in the tooltip
    QTest::addColumn<QStringList>("ledger");
    // 10001 pages are the fewest that need a second batch, 10000 + 1, and the single page left
    // over also shows the singular "1 page".
    const QString one = QStringLiteral("IndexNow batch 1/2 (10000 pages)=");
    const QString two = QStringLiteral("IndexNow batch 2/2 (1 page)=");
    QTest::newRow("200") << 200 << QStringList {one + "Success", two + "Success"} << "200 OK"
                         << "HTTP 200: Accepted (200)."
                         << QStringList {"IndexNow Success 200 batch 10000: 10000",
                                         "IndexNow Success 200 batch 1: 1"};
    // 202 counts as a success just as 200 does; only the reason, the tooltip and the status in the
    // ledger differ.
    QTest::newRow("202") << 202 << QStringList {one + "Success", two + "Success"} << "202 Accepted"
                         << "HTTP 202: Received, the key is still to be checked (202)."
                         << QStringList {"IndexNow Success 202 batch 10000: 10000",
                                         "IndexNow Success 202 batch 1: 1"};
    // A refused key ends the engine's batches: the second is never sent.
    QTest::newRow("403") << 403 << QStringList {one + "Unsuccess"} << "403 Forbidden"
                         << "HTTP 403: Key not valid (403): the key file was not found at its "
                            "location or does not hold the key."
                         << QStringList {"IndexNow Unsuccess 403 batch 10000: 10000"};
}

// Follows one run to its end, then through the reports and back to the Pages window.
void tst_PagesRunWindow::rowPerBatch()
{
    QFETCH(int, status);
    QFETCH(QStringList, rows);
    QFETCH(QString, reason);
    QFETCH(QString, meaning);
    QFETCH(QStringList, ledger);
    m_server->setAnswer("/indexnow", Answer::withStatus(status));
    frmStatus *window = submit(10001);
    QVERIFY(window);
    // The box marks the end of the run, so the rows read after it no longer change.
    QTRY_VERIFY_WITH_TIMEOUT(!m_log->boxes.isEmpty(), 20000);
    QCOMPARE(m_log->texts(), QStringList {"Submission done !"});
    QCOMPARE(StatusWindowKit::rows(*window), rows);
    // Every row carries the same reason, as each batch got the same answer.
    QCOMPARE(reasons(*window), QStringList(rows.size(), reason));
    // The meaning must be a line of its own, with more text after it in the tooltip.
    for (const QString &tip : reasons(*window, Qt::ToolTipRole))
        QVERIFY2(tip.startsWith(meaning + u'\n'), qPrintable(tip));
    QCOMPARE(panel(*window, 1), QStringLiteral("Submission done !"));
    QCOMPARE(panel(*window, 2), QStringLiteral("0 batches remaining"));
    QCOMPARE(ledgerRows(), ledger);
    const bool good = status != 403;
    // An engine is named once in the reports, though it had two batches.
    checkReports(*window, good ? QStringList {"IndexNow"} : QStringList(),
                 good ? QStringList() : QStringList {"IndexNow"});

    // Closed, the windows come back, and the pages accepted are no longer changed.
    QTest::mouseClick(cmdReport(*window, 0), Qt::LeftButton);
    QTRY_VERIFY(m_kit->window()->isVisible());
    auto *pagesWindow = m_kit->window()->findChild<frmPages *>();
    QTRY_VERIFY(pagesWindow->isVisible());
    pagesWindow->findChild<QCheckBox *>(QStringLiteral("chkChanged"))->click();
    // After 200 or 202 both batches count as sent and none of the pages is left. After 403 all
    // 10001 are, the one in the unsent second batch among them.
    QCOMPARE(pagesWindow->findChild<QLabel *>(QStringLiteral("lblCount"))->text(),
             QStringLiteral("Pages to send: %1").arg(good ? 0 : 10001));
}

// The first try is told to wait one second, and the answer is changed during that second, so the
// second try goes through. Row, panels, request count and ledger are checked around the change.
void tst_PagesRunWindow::rateLimitWaitOnTheRow()
{
    m_server->setAnswer("/indexnow", Answer::withStatus(429).withHeader("Retry-After", "1"));
    frmStatus *window = submit(3);
    QVERIFY(window);
    const QString row = QStringLiteral("IndexNow batch 1/1 (3 pages)");
    QTRY_COMPARE(reasons(*window), QStringList {"429, waiting 1 s"});
    // A wait is shown in the reason only: the batch still counts as being submitted and as
    // remaining.
    QCOMPARE(StatusWindowKit::rows(*window), QStringList {row + "=Submitting"});
    QVERIFY(panel(*window, 1).startsWith(QStringLiteral("Waiting 1 s for ")));
    QCOMPARE(panel(*window, 2), QStringLiteral("1 batch remaining"));
    // This has to happen before the second is over; otherwise the next try would meet 429 again
    // and the count of three requests would be wrong.
    m_server->setAnswer("/indexnow", Answer::withStatus(202));
    QTRY_COMPARE(StatusWindowKit::rows(*window), QStringList {row + "=Success"});
    QCOMPARE(m_server->requestCount(), 2 + 1); // the sitemap, then two tries
    // The refused first try leaves no row of its own, only the final outcome of the three pages.
    QCOMPARE(ledgerRows(), QStringList {"IndexNow Success 202 batch 3: 3"});
}

// One name too long for the usual first column, and one that fits in it.
void tst_PagesRunWindow::batchNamesShownWhole_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("row");
    QTest::newRow("a full batch") << 10001 << "IndexNow batch 1/2 (10000 pages)=Submitting";
    QTest::newRow("a short name") << 3 << "IndexNow batch 1/1 (3 pages)=Submitting";
}

// Measures the list while a batch is under way. The answer is held back so that the row stays on
// "Submitting" for as long as the measuring takes.
void tst_PagesRunWindow::batchNamesShownWhole()
{
    QFETCH(int, pages);
    QFETCH(QString, row);
    // The window of an engine run on the same screen: its width and its engine column.
    frmStatus engines(m_kit->core());
    // Widths depend on the fonts and the screen, so they are taken from a real window here and not
    // written down as numbers.
    engines.show();
    QVERIFY(QTest::qWaitForWindowExposed(&engines));
    const int width = engines.width();
    const int column = child<QTreeView>(engines, QStringLiteral("ListView1"))->columnWidth(0);

    m_server->setAnswer("/indexnow", Answer::withStatus(202).heldBack());
    frmStatus *window = submit(pages);
    QVERIFY(window);
    QTRY_COMPARE(m_server->heldCount(), 1);
    QCOMPARE(StatusWindowKit::rows(*window), QStringList {row});
    QTreeView *view = child<QTreeView>(*window, QStringLiteral("ListView1"));
    // Every name whole, in a window no wider than an engine run's.
    const int wanted = view->sizeHintForIndex(view->model()->index(0, 0)).width();
    QVERIFY2(view->columnWidth(0) >= wanted,
             qPrintable(QStringLiteral("%1 < %2").arg(view->columnWidth(0)).arg(wanted)));
    QTRY_COMPARE(window->width(), width);
    // A name that fits leaves the column as an engine run has it.
    QCOMPARE(view->columnWidth(0) > column, pages > 10000);
    // Stopped while the answer is still held, so that letting it go does not set off the second
    // batch of the long case.
    QTest::mouseClick(command1(*window, 0), Qt::LeftButton);
    QTRY_VERIFY(shown(*window, "Frame1_1"));
    m_server->releaseHeld();
}

void tst_PagesRunWindow::stopMidBatch_data()
{
    QTest::addColumn<bool>("byClose"); // the window's close box instead of Stop
    QTest::newRow("Stop") << false;
    QTest::newRow("close box") << true;
}

// Both ways of stopping are tried while the first engine's batch waits for an answer. They must
// agree on the ledger, on the requests sent and on the selection; the rows and reports can be read
// only after Stop, since the close box takes the window away.
void tst_PagesRunWindow::stopMidBatch()
{
    QFETCH(bool, byClose);
    // The selection holds two batch engines: they are sent to, not IndexNow.
    for (const char *name : {"Engine 00", "Engine 01"}) {
        EngineRecord engine;
        engine.EngineName = QString::fromLatin1(name);
        m_kit->core().selection().addSelectedEngine(engine);
    }
    QCOMPARE(m_kit->core().pagesEngines(), (QStringList {"Engine 00", "Engine 01"}));
    // Only the first engine gets an answer, as the second must not be reached.
    m_server->setAnswer("/e00", Answer::withStatus(200).heldBack());
    frmStatus *window = submit(3);
    QVERIFY(window);
    // From here on the batch has arrived at the server and is unanswered, which is the moment the
    // test is about.
    QTRY_COMPARE(m_server->heldCount(), 1);
    QCOMPARE(StatusWindowKit::rows(*window),
             QStringList {"Engine 00 batch 1/1 (3 pages)=Submitting"});
    QCOMPARE(buttons(*window), QStringLiteral("&Stop:1|S&kip:0|&Pause:0"));
    if (byClose) {
        // Gone with the window: the batch is kept as stopped, nothing more goes out.
        window->close();
        QTRY_VERIFY(m_kit->window()->isVisible());
        // The status is 0 because no answer came before the stop.
        QCOMPARE(ledgerRows(), QStringList {"Engine 00 Stopped 0 batch 3: 3"});
        // Stopped at once on close: the second engine was never sent to.
        QCOMPARE(m_server->requestCount(), 2);
        QVERIFY(m_log->boxes.isEmpty());
        QCOMPARE(m_kit->core().selection().selectedCount(), 2);
        return;
    }
    QTest::mouseClick(command1(*window, 0), Qt::LeftButton);
    // Stopped: the report comes without the box of a run done.
    QTRY_VERIFY(shown(*window, "Frame1_1"));
    QVERIFY(m_log->boxes.isEmpty());
    // The engine that was never reached has a row under its bare name, without batch numbers, and
    // its reason tells it from the one stopped on the way.
    QCOMPARE(StatusWindowKit::rows(*window),
             (QStringList {"Engine 00 batch 1/1 (3 pages)=Unsuccess", "Engine 01=Unsuccess"}));
    QCOMPARE(reasons(*window), (QStringList {"stopped", "not sent"}));
    // Only the batch that went out is in the ledger; the engine not sent to has no row there,
    // though the report lists both as bad.
    QCOMPARE(ledgerRows(), QStringList {"Engine 00 Stopped 0 batch 3: 3"});
    checkReports(*window, {}, {"Engine 00", "Engine 01"});
    m_server->releaseHeld();
    // The sitemap and the first engine's batch.
    QCOMPARE(m_server->requestCount(), 2);
    // Closed, the window leaves the user's selection as it was, unlike an engine run's.
    window->close();
    QTRY_VERIFY(m_kit->window()->isVisible());
    QCOMPARE(m_kit->core().selection().selectedCount(), 2);
}

void tst_PagesRunWindow::historyNotKeptSaidOnce()
{
    // Every write of the run fails, the two batches' and the run's end: said once, in a box.
    m_kit->core().ledger();
    {
        // A trigger can only be made on a table that exists, so the ledger is asked for before
        // this connection is opened.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "spoil");
        db.setDatabaseName(m_kit->data + Ledger::fileName());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The trigger is stored in the database file, so it also stops the inserts the program
        // makes through its own connection. Its text is the error the box has to pass on.
        QVERIFY(query.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON submissions "
                                          "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("spoil"));
    m_server->setAnswer("/indexnow", Answer::withStatus(200));
    frmStatus *window = submit(10001);
    QVERIFY(window);
    // Two boxes are awaited, the end of the run and the lost history. A third would fail the count
    // below, which is how "once" is checked.
    QTRY_VERIFY_WITH_TIMEOUT(m_log->boxes.size() >= 2, 20000);
    QTRY_VERIFY(shown(*window, "Frame1_1"));
    const QStringList texts = m_log->texts();
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts.contains(QStringLiteral("Submission done !")), qPrintable(texts.join(u'|')));
    // The boxes may come in either order. If "Submission done !" is at 0 the other is at 1; if it
    // is at 1, the index is not zero and 0 is taken.
    const QString told = texts.at(texts.indexOf(QStringLiteral("Submission done !")) ? 0 : 1);
    QVERIFY2(told.startsWith(QStringLiteral("The history could not be kept: ")), qPrintable(told));
    QVERIFY(told.contains(QStringLiteral("disk is full")));
    // The run itself went on.
    QCOMPARE(StatusWindowKit::rows(*window).size(), 2);
    // The trigger let no row in, so what the program told the user matches the file.
    QVERIFY(ledgerRows().isEmpty());
}

QTEST_MAIN(tst_PagesRunWindow)
#include "tst_PagesRunWindow.moc"
