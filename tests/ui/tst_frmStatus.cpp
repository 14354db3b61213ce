// The status window over runs against loopback engines: the list with its pictures and sort,
// the answer and welcome panes, the status bar, the run buttons by click and access key, the
// report view, and the window closed in the middle of a run.
#include "ui/frmStatus.h"

#include "DesktopUrls.h"
#include "SiteProfileFixture.h"
#include "StatusWindowKit.h"
#include "WindowTestKit.h"
#include "core/TextCodec.h"
#include "report/HtmlReport.h"
#include "report/ReportFile.h"
#include "report/ReportText.h"
#include "ui/HtmlView.h"
#include "ui/StatusPictures.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTcpServer>
#include <QTest>
#include <QTreeView>

using namespace WindowTestKit;
using Answer = LoopbackServer::Answer;

using namespace StatusWindowKit;

// Each test opens its window as a local that is gone when the test returns, so cleanup() drops the
// rig, with the server and the core in it, after the window.
class tst_frmStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void runAndReport();
    void sortByColumn_data();
    void sortByColumn();
    void rowsAddedLaterTakeTheirSortedPlace();
    void runButtons_data();
    void runButtons();
    void closedMidRun_data();
    void closedMidRun();
    void submittingError();

private:
    std::unique_ptr<StatusRig> m_rig;
};

// A new rig for each test and data row, so request counts, recorded boxes and report files start
// from nothing.
void tst_frmStatus::init()
{
    m_rig = std::make_unique<StatusRig>();
    QVERIFY(m_rig->server.isListening());
}

void tst_frmStatus::cleanup()
{
    m_rig.reset();
}

// Follows one run over six engines from the first button state to the closed window. The order is
// part of the test: the panes are recorded during the run, the text report is built while the
// results still exist, and saving comes after the switch to text that enables its button.
void tst_frmStatus::runAndReport()
{
    m_rig->server.setAnswer("/alpha", Answer::ok("<html>thanks alpha</html>"));
    // Answers closer together than a frame show only the later one: Bravo's is kept back until
    // Alpha's is on the pane.
    m_rig->server.setAnswer("/bravo", Answer::ok("<html>thanks bravo</html>").heldBack());
    // A failure word in the page does not change the outcome: Charlie still counts as Success in
    // the rows and the report. It just keeps the page off the answer pane, as the check of the
    // recorded answers shows.
    m_rig->server.setAnswer("/charlie", Answer::ok("<html>Sorry, try again</html>"));
    // The other way round: the page says thanks, but status 404 makes the engine Unsuccess.
    m_rig->server.setAnswer("/delta", Answer::withStatus(404, "<html>thanks</html>"));
    QVERIFY(m_rig->desk.selectEngines(
        m_rig->engineLine(QStringLiteral("Alpha"), QStringLiteral("/alpha"))
        + m_rig->engineLine(QStringLiteral("Bravo"), QStringLiteral("/bravo"))
        + m_rig->engineLine(QStringLiteral("Charlie"), QStringLiteral("/charlie"))
        + m_rig->engineLine(QStringLiteral("Delta"), QStringLiteral("/delta"))
        + m_rig->refusedLine(QStringLiteral("Echo"))
        + m_rig->engineLine(QStringLiteral("Foxtrot"), QString())));
    // This run's box is the real one, clicked.
    m_rig->boxes.reset();
    // Collects the file addresses that Save hands to the desktop; the checks near the end read
    // them from editor.opened.
    DesktopUrls editor(QStringLiteral("file"));

    auto window = m_rig->openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Submission Status"));
    QTreeView *list = child<QTreeView>(*window, QStringLiteral("ListView1"));
    QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Submitted Engines"));
    QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Status"));
    // In this row of buttons 0 closes, 1 switches the format, 2 copies and 3 saves. The last two
    // work on the text report, so they stay disabled until it is in front.
    QVERIFY(!cmdReport(*window, 2)->isEnabled());
    QVERIFY(!cmdReport(*window, 3)->isEnabled());

    // What the panes and the status bar show along the way.
    QElapsedTimer lastAnswer;
    QStringList answers;
    QStringList remaining;
    window->startRun(siteProfile());
    // buttons() gives each caption with 1 for enabled or 0 for disabled, so one comparison covers
    // the state of the three run buttons.
    QCOMPARE(buttons(*window), QStringLiteral("&Stop:1|S&kip:1|&Pause:1"));
    // The run exists once startRun() has returned. Its signals are connected here, before the test
    // lets the event loop run and the answers come in.
    SubmissionRun *run = m_rig->desk.core->run();
    QVERIFY(run);
    // The clock starts anew with each answer shown, so in the end it measures from the last one.
    connect(m_rig->desk.core->answerPage(), &AnswerPage::answerShown, this,
            [&] { lastAnswer.start(); });
    HtmlView *answerPane = child<HtmlView>(*window, QStringLiteral("WebBrowser1_0"));
    // Records each change of the answer pane. A change made while the pane is hidden, or while the
    // welcome pane is still showing, gets " (hidden)" added and would fail the comparison with the
    // two expected texts. Seeing Alpha's page also lets Bravo's answer go, so without that page
    // the run would stay waiting.
    connect(answerPane, &QTextEdit::textChanged, this, [&] {
        answers << answerPane->toPlainText().trimmed()
                + (shown(*window, "WebBrowser1_0") && !shown(*window, "WebBrowser1_2")
                       ? ""
                       : " (hidden)");
        if (answers.last() == QLatin1String("thanks alpha"))
            m_rig->server.releaseHeld();
    });
    connect(run, &SubmissionRun::statusRowAdded, this, [&] { remaining << panel(*window, 2); });

    // Has to be in place before the wait, because the message box opens while waitForReport() is
    // running and needs its OK clicked for the run to reach the report.
    RealBoxClicker box(QMessageBox::Ok);
    QVERIFY(waitForReport(*window, 20000));
    QCOMPARE(box.text, QStringLiteral("Submission done !"));
    QCOMPARE(box.title, QStringLiteral("Quorvane"));
    QVERIFY(!shown(*window, "Frame1_0"));

    // Every row with its status and picture, the texts of the end.
    const QStringList expected = {"Alpha=Success",   "Bravo=Success",  "Charlie=Success",
                                  "Delta=Unsuccess", "Echo=Unsuccess", "Foxtrot=Unsuccess"};
    QCOMPARE(rows(*window), expected);
    for (int r = 0; r < 6; ++r) {
        const QIcon icon = list->model()->index(r, 0).data(Qt::DecorationRole).value<QIcon>();
        const QString key = list->model()->index(r, 1).data().toString();
        QVERIFY(!icon.isNull());
        // Equal cache keys mean that both icons share the same data, so each row is shown to have
        // the picture of its own status text without comparing pixels.
        QCOMPARE(icon.cacheKey(), StatusPictures::statusIcon(key).cacheKey());
    }
    // The engine being worked on is not counted: with six selected, the first text seen says 5,
    // and the last one 0.
    QCOMPARE(remaining.first(), QStringLiteral("5 engines remaining"));
    QCOMPARE(panel(*window, 1), QStringLiteral("Submission done !"));
    QCOMPARE(panel(*window, 2), QStringLiteral("0 engines remaining"));
    // The elapsed time shows from the first 300 ms tick on.
    QVERIFY(panel(*window, 3).isEmpty()
            || panel(*window, 3).startsWith(QStringLiteral("Time: 00:0")));
    QCOMPARE(buttons(*window), QStringLiteral("&Close:1|S&kip:0|&Pause:0"));
    // After the run the animation rests on frame 0, drawn for the width the label has now.
    QCOMPARE(
        child<QLabel>(*window, QStringLiteral("Image2"))->pixmap().toImage(),
        StatusPictures::animationFrame(0, child<QLabel>(*window, QStringLiteral("Image2"))->width())
            .toImage());

    // The welcome pane comes back 3000 ms after the last clean answer.
    QVERIFY(runUntil([&] { return shown(*window, "WebBrowser1_2"); }, 5000));
    // A coarse timer may fire up to 5% early.
    QVERIFY2(lastAnswer.elapsed() >= 2800, QByteArray::number(lastAnswer.elapsed()));
    QVERIFY(!shown(*window, "WebBrowser1_0"));
    // Each clean answer was shown; the one with a failure word was not.
    QCOMPARE(answers, (QStringList {"thanks alpha", "thanks bravo"}));

    // The HTML report, byte for byte as the builder makes it.
    const QString date = reportDate(QDate::currentDate());
    // The six rows split by status, each part in run order. The text report below lists the same
    // two groups as numbered lines.
    const QStringList good = {"Alpha", "Bravo", "Charlie"};
    const QStringList bad = {"Delta", "Echo", "Foxtrot"};
    const QString htmlFile = m_rig->desk.core->programDirectory() + QStringLiteral("/report.html");
    QCOMPARE(readBytes(htmlFile), asWritten(buildHtmlReport(date, siteProfile(), good, bad)));
    HtmlView *html = child<HtmlView>(*window, QStringLiteral("WebBrowser1_1"));
    QVERIFY(shown(*window, "WebBrowser1_1"));
    QVERIFY(!shown(*window, "txtReport"));
    QCOMPARE(html->currentFile(), htmlFile);
    QVERIFY(html->toPlainText().contains(siteProfile().Title));

    // The text report: built on the first switch, once.
    const QString text = getReportText(date, siteProfile(),
                                       QStringLiteral(" 1. Alpha\r\n 2. Bravo\r\n 3. Charlie\r\n"),
                                       QStringLiteral(" 1. Delta\r\n 2. Echo\r\n 3. Foxtrot\r\n"));
    QPlainTextEdit *txt = child<QPlainTextEdit>(*window, QStringLiteral("txtReport"));
    QVERIFY(txt->isReadOnly());
    QVERIFY(txt->font().bold());
    // The box was the active window; the user is back in this one.
    QVERIFY(showActive(*window));
    QTest::keyClick(window.get(), Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(shown(*window, "txtReport"));
    QCOMPARE(cmdReport(*window, 1)->text(), QStringLiteral("&HTML Format"));
    QVERIFY(cmdReport(*window, 2)->isEnabled());
    QVERIFY(cmdReport(*window, 3)->isEnabled());
    // The text widget keeps its line breaks as bare line feeds, so the expected text is brought to
    // that form first.
    QCOMPARE(txt->toPlainText(),
             QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QTest::mouseClick(cmdReport(*window, 1), Qt::LeftButton);
    QVERIFY(shown(*window, "WebBrowser1_1"));
    QCOMPARE(cmdReport(*window, 1)->text(), QStringLiteral("&Text Format"));
    // Back in the HTML view there is no text in front to copy or save, so both buttons go off
    // again.
    QVERIFY(!cmdReport(*window, 2)->isEnabled());
    QVERIFY(!cmdReport(*window, 3)->isEnabled());
    // With the run's results gone a new text would list nothing: the one built stays.
    const QString before = txt->toPlainText();
    m_rig->desk.core->endRun();
    QTest::mouseClick(cmdReport(*window, 1), Qt::LeftButton);
    QCOMPARE(txt->toPlainText(), before);

    // "&Close" and "&Copy to Clipboard" share their access key: the click here.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(cmdReport(*window, 2), Qt::LeftButton);
    // Compared with the report as built, carriage returns included. Text taken back out of the
    // widget would have lost them.
    QCOMPARE(QGuiApplication::clipboard()->text(), text);

    // Saved twice: written once, the editor asked twice for the same file.
    const QString textFile = m_rig->desk.core->programDirectory() + QStringLiteral("/report.txt");
    QTest::mouseClick(cmdReport(*window, 3), Qt::LeftButton);
    QCOMPARE(readBytes(textFile), asWritten(text));
    // Puts a mark into the file between the two saves; a second write would wipe it out.
    QVERIFY(writeBytes(textFile, "changed since"));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(editor.opened.size(), 2);
    QCOMPARE(readBytes(textFile), QByteArray("changed since"));
    QCOMPARE(editor.opened,
             (QList<QUrl> {QUrl::fromLocalFile(textFile), QUrl::fromLocalFile(textFile)}));
    QVERIFY(cmdReport(*window, 3)->isEnabled());

    // Closing hides the window and emits unloaded within the click, so both are checked without
    // waiting. It also empties the engine selection.
    QSignalSpy unloaded(window.get(), &frmStatus::unloaded);
    QTest::mouseClick(cmdReport(*window, 0), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(unloaded.count(), 1);
    QCOMPARE(m_rig->desk.core->selection().selectedCount(), 0);
}

void tst_frmStatus::sortByColumn_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("order");

    // The names mix upper and lower case on purpose: by character code "bravo" and "delta" would
    // come after "Echo", so the expected orders hold just for a sort that ignores case.
    const QString a = "Alpha=Unsuccess", b = "bravo=Success", c = "Charlie=Unsuccess",
                  d = "delta=Success", e = "Echo=Submitting";
    // Without a click the rows stand in the order the engines were listed, not by name.
    QTest::newRow("unsorted") << QList<int> {} << QStringList {c, a, d, b, e};
    QTest::newRow("name: descending first") << QList<int> {0} << QStringList {e, d, c, b, a};
    QTest::newRow("name twice") << QList<int> {0, 0} << QStringList {a, b, c, d, e};
    // Descending by status gives Unsuccess, Success, Submitting. Equal ones keep their listed
    // order: Charlie before Alpha, delta before bravo. The result happens to equal the unsorted
    // order.
    QTest::newRow("status: descending first") << QList<int> {1} << QStringList {c, a, d, b, e};
    // One flag for both columns: the second click sorts the other column ascending.
    QTest::newRow("status, then name") << QList<int> {1, 0} << QStringList {a, b, c, d, e};
    // The first click sorts the names descending, the second the status ascending: Submitting,
    // then Success with delta and bravo, then Unsuccess with Charlie and Alpha.
    QTest::newRow("name, then status") << QList<int> {0, 1} << QStringList {e, d, b, c, a};
}

void tst_frmStatus::sortByColumn()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, order);
    // Serves both delta and bravo, whose "/ok?b" differs just in its query.
    m_rig->server.setAnswer("/ok", Answer::ok("<p>thanks</p>"));
    // Echo's answer does not come, so its row stays at Submitting and the run cannot end and
    // change the rows while they are being sorted.
    m_rig->server.setAnswer("/hang", Answer::hang());
    QVERIFY(m_rig->desk.selectEngines(
        m_rig->engineLine(QStringLiteral("Charlie"), QString())
        + m_rig->engineLine(QStringLiteral("Alpha"), QString())
        + m_rig->engineLine(QStringLiteral("delta"), QStringLiteral("/ok"))
        + m_rig->engineLine(QStringLiteral("bravo"), QStringLiteral("/ok?b"))
        + m_rig->engineLine(QStringLiteral("Echo"), QStringLiteral("/hang"))));
    auto window = m_rig->openWindow();
    window->startRun(siteProfile());
    // Three engines have a path to call: delta, bravo and Echo. The wait for five rows then makes
    // sure the list is complete before the first click.
    QVERIFY(m_rig->server.waitForRequests(3));
    QVERIFY(runUntil([&] { return rows(*window).size() == 5; }));
    for (int column : clicks)
        clickHeader(*window, column);
    QCOMPARE(rows(*window), order);
}

void tst_frmStatus::rowsAddedLaterTakeTheirSortedPlace()
{
    // Alpha's answer is kept back until the sorted rows have been looked at.
    m_rig->server.setAnswer("/slow", Answer::ok("<p>thanks</p>").heldBack());
    m_rig->server.setDefaultAnswer(Answer::ok("<p>thanks</p>"));
    QVERIFY(m_rig->desk.selectEngines(
        m_rig->engineLine(QStringLiteral("Bravo"), QStringLiteral("/b"))
        + m_rig->engineLine(QStringLiteral("Alpha"), QStringLiteral("/slow"))
        + m_rig->engineLine(QStringLiteral("Delta"), QStringLiteral("/d"))
        + m_rig->engineLine(QStringLiteral("Charlie"), QStringLiteral("/c"))));
    auto window = m_rig->openWindow();
    // The view's models keep the model rules through batches, status changes and the sort.
    QAbstractItemModel *shownModel =
        child<QTreeView>(*window, QStringLiteral("ListView1"))->model();
    // The tester follows the model's signals and reports a broken rule as a test failure. One
    // watches the sorted model and one its source, so a fault can be traced to the right layer.
    // Both are declared after the window and so are gone before its models.
    QAbstractItemModelTester sortedTester(shownModel,
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester batchTester(
        qobject_cast<QSortFilterProxyModel *>(shownModel)->sourceModel(),
        QAbstractItemModelTester::FailureReportingMode::QtTest);
    window->startRun(siteProfile());
    // At two rows Bravo has been answered and Alpha is waiting for its held answer, so the run
    // stands still and the sort can be checked in peace.
    QVERIFY(runUntil([&] { return rows(*window).size() == 2; }));
    clickHeader(*window, 0);
    QCOMPARE(rows(*window), (QStringList {"Bravo=Success", "Alpha=Submitting"}));
    // Exactly one answer was being held, Alpha's; letting it go lets the run reach Delta and
    // Charlie.
    QCOMPARE(m_rig->server.releaseHeld(), 1);
    QVERIFY(waitForReport(*window));
    // The sort is still by name descending, so Delta and Charlie appear above the two earlier rows
    // and not at the end of the list.
    QCOMPARE(rows(*window),
             (QStringList {"Delta=Success", "Charlie=Success", "Bravo=Success", "Alpha=Success"}));
}

void tst_frmStatus::runButtons_data()
{
    QTest::addColumn<QStringList>("presses"); // "stop", "skip", "pause", "continue", "close"
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("report");

    // Runs the four cases twice, by click and by access key, with the same expected results.
    for (bool byKey : {false, true}) {
        const char *how = byKey ? " by access key" : " by click";
        // Stop leaves Slow at Submitting and does not go on to Fast, hence one request, yet the
        // report is still made.
        QTest::addRow("Stop%s", how)
            << QStringList {"stop"} << byKey << QStringList {"Slow=Submitting"} << 1 << true;
        QTest::addRow("Skip%s", how) << QStringList {"skip"} << byKey
                                     << QStringList {"Slow=Unsuccess", "Fast=Success"} << 2 << true;
        // Pause gives up the request in progress: Slow ends as Unsuccess and is not sent again.
        // Continue goes on with Fast, which makes two requests in all.
        QTest::addRow("Pause, Continue%s", how)
            << QStringList {"pause", "continue"} << byKey
            << QStringList {"Slow=Unsuccess", "Fast=Success"} << 2 << true;
        // Close after Pause ends the run with no report and with no request to Fast.
        QTest::addRow("Pause, Close%s", how) << QStringList {"pause", "close"} << byKey
                                             << QStringList {"Slow=Unsuccess"} << 1 << false;
    }
}

void tst_frmStatus::runButtons()
{
    QFETCH(QStringList, presses);
    QFETCH(bool, byKey);
    QFETCH(QStringList, rows);
    QFETCH(int, requests);
    QFETCH(bool, report);
    // Slow does not answer, so the run is still waiting on it when the first button is pressed.
    m_rig->server.setAnswer("/slow", Answer::hang());
    m_rig->server.setAnswer("/fast", Answer::ok("<p>thanks</p>"));
    QVERIFY(m_rig->desk.selectEngines(
        m_rig->engineLine(QStringLiteral("Slow"), QStringLiteral("/slow"))
        + m_rig->engineLine(QStringLiteral("Fast"), QStringLiteral("/fast"))));
    auto window = m_rig->openWindow();
    QSignalSpy unloaded(window.get(), &frmStatus::unloaded);
    QStringList rowsAtEnd;
    // In the Close case this is when the rows are read, while the window still has them. The local
    // variable from QFETCH hides the kit's function of the same name, so the function is called as
    // ::rows.
    connect(window.get(), &frmStatus::unloaded, this, [&] { rowsAtEnd = ::rows(*window); });
    window->startRun(siteProfile());
    QVERIFY(m_rig->server.waitForRequests(1));

    // Button 0 is Stop or Close and button 2 Pause or Continue, depending on the state of the run.
    // The index stays the same, while the access key changes with the caption.
    const QHash<QString, std::pair<int, Qt::Key>> keys = {{"stop", {0, Qt::Key_S}},
                                                          {"close", {0, Qt::Key_C}},
                                                          {"skip", {1, Qt::Key_K}},
                                                          {"pause", {2, Qt::Key_P}},
                                                          {"continue", {2, Qt::Key_T}}};
    for (const QString &press : presses) {
        const auto [index, key] = keys.value(press);
        if (byKey)
            QTest::keyClick(window.get(), key, Qt::AltModifier);
        else
            QTest::mouseClick(command1(*window, index), Qt::LeftButton);
        // Waits for the new captions before the next press. Until then button 0 would still be
        // Stop and button 2 still Pause.
        if (press == QLatin1String("pause")) {
            QTRY_COMPARE(buttons(*window), QStringLiteral("&Close:1|S&kip:0|Con&tiune:1"));
            QCOMPARE(panel(*window, 1), QStringLiteral("Pause !"));
        }
    }
    // The two ways a case can end: Close makes the window unload with no report to wait for, while
    // the other cases end in the report view.
    if (presses.last() == QLatin1String("close")) {
        QTRY_COMPARE(unloaded.count(), 1);
        QVERIFY(!window->isVisible());
    } else {
        QVERIFY(waitForReport(*window));
        rowsAtEnd = ::rows(*window);
    }
    QCOMPARE(rowsAtEnd, rows);
    QCOMPARE(m_rig->server.requestCount(), requests);
    QCOMPARE(QFile::exists(m_rig->desk.core->programDirectory() + QStringLiteral("/report.html")),
             report);
    // Only a run that came to its end says so; Stop goes straight to the report.
    const bool done =
        presses.contains(QStringLiteral("skip")) || presses.contains(QStringLiteral("continue"));
    QCOMPARE(m_rig->boxes->texts(),
             done ? QStringList {QStringLiteral("Submission done !")} : QStringList());
}

// Three moments at which closing the window could leave something running: a request on its way, a
// request queued to go, and an answer in the middle of being handled.
void tst_frmStatus::closedMidRun_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("waiting for an answer") << "waiting";
    QTest::newRow("next engine about to go") << "queued";
    QTest::newRow("answer being shown") << "shown";
}

void tst_frmStatus::closedMidRun()
{
    QFETCH(QString, when);
    m_rig->server.setAnswer("/slow", Answer::hang());
    m_rig->server.setDefaultAnswer(Answer::ok("<p>thanks</p>"));
    // Just the "waiting" case needs a first engine that does not answer; the others have to get
    // past the first answer to reach their moment.
    const QString first =
        when == QLatin1String("waiting") ? QStringLiteral("/slow") : QStringLiteral("/a");
    QVERIFY(m_rig->desk.selectEngines(
        m_rig->engineLine(QStringLiteral("First"), first)
        + m_rig->engineLine(QStringLiteral("Second"), QStringLiteral("/b"))
        + m_rig->engineLine(QStringLiteral("Third"), QStringLiteral("/c"))));
    auto window = m_rig->openWindow();
    QSignalSpy unloaded(window.get(), &frmStatus::unloaded);
    window->startRun(siteProfile());
    SubmissionRun *run = m_rig->desk.core->run();
    // Becomes null when the run is deleted, which shows that closing the window got rid of the
    // object and did not just stop it.
    QPointer<SubmissionRun> watched(run);
    if (when == QLatin1String("queued")) {
        // Closed once the second engine's row is there and its request is queued to go.
        connect(run, &SubmissionRun::statusRowAdded, window.get(), [&](int row) {
            // The row argument counts from 1 here, so 2 is the second engine. The close is queued
            // and not called directly, so the signal's handlers finish first and the close then
            // competes with the queued request.
            if (row == 2)
                QMetaObject::invokeMethod(window.get(), &QWidget::close, Qt::QueuedConnection);
        });
    } else if (when == QLatin1String("shown")) {
        // Here the close is called straight from the signal, so the window and the run have to
        // cope with being ended while the code that sent the signal is still on the stack.
        connect(m_rig->desk.core->answerPage(), &AnswerPage::answerShown, window.get(),
                [&] { window->close(); });
    } else {
        QVERIFY(m_rig->server.waitForRequests(1));
        window->close();
    }
    QTRY_COMPARE(unloaded.count(), 1);
    // Waited for, so a run that is deleted later from the event loop passes as well.
    QTRY_VERIFY(watched.isNull());
    // Time for any request still to come; nothing may.
    QTest::qWait(200);
    // Just the first engine's request reached the server in each of the three cases; in "queued"
    // the second engine already had its row, but its request did not go out.
    QCOMPARE(m_rig->server.requestCount(), 1);
    QVERIFY(!QFile::exists(m_rig->desk.core->programDirectory() + QStringLiteral("/report.html")));
    QVERIFY(m_rig->boxes->texts().isEmpty());
    // Closing in the middle of a run empties the selection just as closing after the report does.
    QCOMPARE(m_rig->desk.core->selection().selectedCount(), 0);
    QVERIFY(!m_rig->desk.core->run());
}

void tst_frmStatus::submittingError()
{
    m_rig->server.setDefaultAnswer(Answer::ok("<p>thanks</p>"));
    // The first engine has an ftp address, which the run cannot submit to and answers with a
    // message box. The second is an ordinary one, to show that the run can go on.
    QVERIFY(m_rig->desk.selectEngines(
        "Odd,UK,engine,N,GET,ftp://127.0.0.1/x,u=<url>\r\n"
        + m_rig->engineLine(QStringLiteral("Fine"), QStringLiteral("/f"))));
    auto window = m_rig->openWindow();
    window->startRun(siteProfile());
    QVERIFY(runUntil([&] { return !m_rig->boxes->asked.isEmpty(); }));
    // A copy is taken, so the checks do not depend on the recorder's list staying as it is.
    const Prompt::Box box = m_rig->boxes->asked.first();
    QCOMPARE(box.text, QStringLiteral("Submitting error"));
    QCOMPARE(box.title, QStringLiteral("Main - Submitting"));
    QCOMPARE(box.icon, Prompt::Icon::Exclamation);
    // The run waits for the user: Skip goes on with the next engine.
    QCOMPARE(buttons(*window), QStringLiteral("&Stop:1|S&kip:1|&Pause:1"));
    // Button 1 is Skip. The failed engine is then marked Unsuccess and the next one is sent.
    QTest::mouseClick(command1(*window, 1), Qt::LeftButton);
    QVERIFY(waitForReport(*window));
    QCOMPARE(rows(*window), (QStringList {"Odd=Unsuccess", "Fine=Success"}));
    // The one request is Fine's; nothing reached the server for the ftp address.
    QCOMPARE(m_rig->server.requestCount(), 1);
}

QTEST_MAIN(tst_frmStatus)
#include "tst_frmStatus.moc"
