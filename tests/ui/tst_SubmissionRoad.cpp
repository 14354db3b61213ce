// The whole road as a user goes it, through the main window: the profile, Next, the engines,
// Start and its question, a run over loopback engines in the status window, its reports, and
// back; and the engine data update from the File menu and from the first start.
#include "DesktopUrls.h"
#include "MainWindowKit.h"
#include "WindowTestKit.h"

#include "core/TextCodec.h"
#include "report/HtmlReport.h"
#include "report/ReportFile.h"
#include "report/ReportText.h"
#include "ui/HtmlView.h"
#include "ui/StatusPictures.h"
#include "ui/frmStatus.h"
#include "ui/frmUpdateEngines.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTcpServer>
#include <QTreeView>

using WindowTestKit::readBytes;
using WindowTestKit::RealBoxClicker;
using Answer = LoopbackServer::Answer;

namespace {

// Asked for in this order: engines, requests, categories. When the second fails,
// updateFromTheFileMenu() counts 2 requests instead of 3.
const QByteArray kEnginePath = "/quorvane/enginedata/engqvr.dat";
const QByteArray kRequestPath = "/quorvane/enginedata/catqvr.dat";
const QByteArray kCategoryPath = "/quorvane/enginedata/category.qvr";

// Expected bytes of a saved report: its text and one more line break, encoded by TextCodec. The
// extra \r\n belongs to the file, not to what the report builders return.
QByteArray asWritten(const QString &document)
{
    return TextCodec::encode(QString(document + QStringLiteral("\r\n")));
}

// Searches at any depth by type and object name. The result is null unless both match, and the
// callers use it unchecked, so the names here must follow the windows'.
template <typename T> T *in(QWidget *window, const QString &name)
{
    return window->findChild<T *>(name);
}

// Reads the widget's own hidden flag and not isVisible(), so a pane that has been shown counts
// even while a parent of it is hidden.
bool shown(QWidget *window, const char *name)
{
    return !in<QWidget>(window, QString::fromLatin1(name))->isHidden();
}

} // namespace

class tst_SubmissionRoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void wholeRoad();
    void updateFromTheFileMenu_data();
    void updateFromTheFileMenu();
    void updateRefusedFromTheFileMenu();
    void firstStartUpdate();

private:
    // One line of the engine data file: seven quoted fields and \r\n. Nothing is escaped, so a
    // quote in the name or the address would break the line. An empty action gives an engine with
    // no address to send to.
    QByteArray engine(const QString &name, const QString &action) const
    {
        return "\"" + name.toUtf8() + "\",\"UK\",\"engine\",\"N\",\"GET\",\"" + action.toUtf8()
            + "\",\"u=<url>&t=<title>\"\r\n";
    }
    void startKit();

    // The kit's settings hold this server's address, so the server is made before the kit and
    // dropped after it.
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<MainWindowKit> m_kit;
};

void tst_SubmissionRoad::initTestCase()
{
    // Keeps Qt's standard paths in their test locations, away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_SubmissionRoad::init()
{
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->isListening());
    m_kit = std::make_unique<MainWindowKit>();
    m_kit->writeFile(QStringLiteral("category.qvr"),
                     readBytes(QStringLiteral(QUORVANE_SOURCE_DATA "/enginedata/category.qvr")));
    m_kit->settings->setValue(QStringLiteral("Preference/UpdateServer"), m_server->url(QString()));
    m_kit->settings->setValue(QStringLiteral("Preference/AccessType"), QStringLiteral("1"));
}

void tst_SubmissionRoad::cleanup()
{
    m_kit.reset();
    m_server.reset();
}

// Makes the main window active as well, which the Alt keys in wholeRoad() need. Data files,
// session and server answers have to be in place before this call.
void tst_SubmissionRoad::startKit()
{
    QCOMPARE(m_kit->start(), std::nullopt);
    QVERIFY(m_kit->window()->isVisible());
    QVERIFY(WindowTestKit::showActive(*m_kit->window()));
}

// Each engine ends in its own way: two plain successes, a 200 answer with a failure word, a 404, a
// closed port and an empty address. The first three are listed as Success, the last three as
// Unsuccess, and the reports divide the names at the same place.
void tst_SubmissionRoad::wholeRoad()
{
    m_server->setAnswer("/alpha", Answer::ok("<html>thanks alpha</html>"));
    // Kept back until Alpha's answer is on the pane: answers within a frame show only the later.
    m_server->setAnswer("/bravo", Answer::ok("<html>thanks bravo</html>").heldBack());
    // The status code decides, not the words: Charlie's error text with 200 is a Success that is
    // only kept off the answer pane, and Delta's thanks with 404 is Unsuccess.
    m_server->setAnswer("/charlie", Answer::ok("<html>An error occurred</html>"));
    m_server->setAnswer("/delta", Answer::withStatus(404, "<html>thanks</html>"));
    // The END row closes the file and is no engine, so seven rows give a total of 6.
    m_kit->writeFile(
        QStringLiteral("engqvr.dat"),
        engine(QStringLiteral("Alpha"), m_server->url(QStringLiteral("/alpha")))
            + engine(QStringLiteral("Bravo"), m_server->url(QStringLiteral("/bravo")))
            + engine(QStringLiteral("Charlie"), m_server->url(QStringLiteral("/charlie")))
            + engine(QStringLiteral("Delta"), m_server->url(QStringLiteral("/delta")))
            + engine(QStringLiteral("Echo"),
                     QStringLiteral("http://127.0.0.1:%1/e").arg(closedPort()))
            + engine(QStringLiteral("Foxtrot"), QString())
            + "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    m_kit->writeFullSession();
    startKit();
    frmMain *main = m_kit->window();
    // Collects the file addresses the desktop is asked to open, so it has to be there before the
    // first save.
    DesktopUrls editor(QStringLiteral("file"));

    // The profile as the user types it, then Next by its access key.
    QLineEdit *title = in<QLineEdit>(main, QStringLiteral("txtTitle"));
    // The session has already filled the title, so the old text is selected for the typing to
    // replace. The new one has &, ' and < >, which mean something in HTML.
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Tom & Jerry's <Site>"));
    QTest::keyClick(main, Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(in<QTabWidget>(main, QStringLiteral("SSTab1"))->currentIndex(), 1);
    QCOMPARE(in<QLabel>(main, QStringLiteral("lblTotalEngines"))->text(), QStringLiteral("6"));

    // Every engine into the selection, then Start with its question answered on the real box.
    QTest::mouseClick(in<QPushButton>(main, QStringLiteral("cmdSelect_1")), Qt::LeftButton);
    QCOMPARE(in<QLabel>(main, QStringLiteral("lblSelectedEngines"))->text(), QStringLiteral("6"));
    const SiteProfile profile = main->profile();
    QCOMPARE(profile.Title, QStringLiteral("Tom & Jerry's <Site>"));
    // Yes goes to the question before the run, OK to the notice at its end. The clicker has to
    // exist before the click that brings up the first box.
    RealBoxClicker boxes({QMessageBox::Yes, QMessageBox::Ok});
    QTest::mouseClick(in<QPushButton>(main, QStringLiteral("Command1_0")), Qt::LeftButton);

    QVERIFY(runUntil([&] { return !main->findChildren<frmStatus *>().isEmpty(); }));
    frmStatus *status = main->findChildren<frmStatus *>().first();
    QVERIFY(status->isVisible());
    QVERIFY(!main->isVisible());
    // The answer page is null until the run has made it. The connections below must be there
    // before Alpha's answer is shown, or nothing would release Bravo's.
    QVERIFY(runUntil([&] { return m_kit->core().answerPage() != nullptr; }));
    QElapsedTimer lastAnswer;
    QStringList answers;
    connect(m_kit->core().answerPage(), &AnswerPage::answerShown, status,
            [&] { lastAnswer.start(); });
    HtmlView *answerPane = in<HtmlView>(status, QStringLiteral("WebBrowser1_0"));
    // Notes the pane's text only while this pane is shown and the third is not yet, then releases
    // Bravo's answer once Alpha's can be read.
    connect(answerPane, &QTextEdit::textChanged, status, [&] {
        if (shown(status, "WebBrowser1_0") && !shown(status, "WebBrowser1_2"))
            answers << answerPane->toPlainText().trimmed();
        if (answerPane->toPlainText().trimmed() == QLatin1String("thanks alpha"))
            m_server->releaseHeld();
    });

    QVERIFY(runUntil([&] { return shown(status, "Frame1_1"); }, 20000));
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY(boxes.texts.at(0).startsWith(
        QStringLiteral("Please make sure you have connected to the internet")));
    QCOMPARE(boxes.texts.at(1), QStringLiteral("Submission done !"));
    // Alpha to Delta: Echo's port is closed and Foxtrot has no address, so neither reaches this
    // server.
    QCOMPARE(m_server->requestCount(), 4);

    // Every row with its status and picture.
    QTreeView *list = in<QTreeView>(status, QStringLiteral("ListView1"));
    const QStringList names = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"};
    const QStringList statuses = {"Success",   "Success",   "Success",
                                  "Unsuccess", "Unsuccess", "Unsuccess"};
    QCOMPARE(list->model()->rowCount(), 6);
    for (int r = 0; r < 6; ++r) {
        QCOMPARE(list->model()->index(r, 0).data().toString(), names.at(r));
        QCOMPARE(list->model()->index(r, 1).data().toString(), statuses.at(r));
        // QIcon has no equality operator. Equal cache keys mean both are the same icon, so
        // statusIcon() has to hand out one shared icon for each status.
        QCOMPARE(list->model()->index(r, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
                 StatusPictures::statusIcon(statuses.at(r)).cacheKey());
    }
    // The third pane may come no sooner than 2.8 seconds after the last answer shown, as each
    // answer restarts the timer, and no later than 5 seconds from here.
    QVERIFY(runUntil([&] { return shown(status, "WebBrowser1_2"); }, 5000));
    QVERIFY(lastAnswer.elapsed() >= 2800);
    // The clean answers were shown; the one with a failure word was not.
    QCOMPARE(answers, (QStringList {"thanks alpha", "thanks bravo"}));

    // The HTML report, as the builder makes it.
    const QString date = reportDate(QDate::currentDate());
    const QString htmlFile = m_kit->core().programDirectory() + QStringLiteral("/report.html");
    // mid(0, 3) is Alpha to Charlie, the successes; mid(3) is Delta to Foxtrot, the failures.
    QCOMPARE(readBytes(htmlFile),
             asWritten(buildHtmlReport(date, profile, names.mid(0, 3), names.mid(3))));
    QCOMPARE(in<HtmlView>(status, QStringLiteral("WebBrowser1_1"))->currentFile(), htmlFile);

    // Text Format: built once; copy; save twice, written once, the editor asked twice.
    QVERIFY(WindowTestKit::showActive(*status));
    const QString text =
        getReportText(date, profile, QStringLiteral(" 1. Alpha\r\n 2. Bravo\r\n 3. Charlie\r\n"),
                      QStringLiteral(" 1. Delta\r\n 2. Echo\r\n 3. Foxtrot\r\n"));
    // The caption names the format the button would switch to, so its access key changes too:
    // Alt+T to text, Alt+H back to HTML, and the click leaves the text report showing.
    QPushButton *toggle = in<QPushButton>(status, QStringLiteral("cmdReport_1"));
    QTest::keyClick(status, Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(toggle->text(), QStringLiteral("&HTML Format"));
    QTest::keyClick(status, Qt::Key_H, Qt::AltModifier);
    QTRY_COMPARE(toggle->text(), QStringLiteral("&Text Format"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QPlainTextEdit *txt = in<QPlainTextEdit>(status, QStringLiteral("txtReport"));
    // The text edit gives back its lines with \n alone, so \r\n is reduced for this comparison;
    // the clipboard and the file keep it.
    QCOMPARE(txt->toPlainText(),
             QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QTest::mouseClick(in<QPushButton>(status, QStringLiteral("cmdReport_2")), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    const QString textFile = m_kit->core().programDirectory() + QStringLiteral("/report.txt");
    QTest::mouseClick(in<QPushButton>(status, QStringLiteral("cmdReport_3")), Qt::LeftButton);
    QCOMPARE(readBytes(textFile), asWritten(text));
    // Read between the two saves: the same time after the second shows that the file was not
    // written again, which equal contents could not show.
    const QDateTime written = QFileInfo(textFile).lastModified();
    QTest::keyClick(status, Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(editor.opened.size(), 2);
    QCOMPARE(editor.opened,
             (QList<QUrl> {QUrl::fromLocalFile(textFile), QUrl::fromLocalFile(textFile)}));
    QCOMPARE(QFileInfo(textFile).lastModified(), written);
    QCOMPARE(readBytes(textFile), asWritten(text));

    // Close: the main window is back with an empty selection, ready to start again.
    QTest::mouseClick(in<QPushButton>(status, QStringLiteral("cmdReport_0")), Qt::LeftButton);
    QVERIFY(main->isVisible());
    QVERIFY(!status->isVisible());
    QCOMPARE(m_kit->core().selection().selectedCount(), 0);
    QCOMPARE(in<QLabel>(main, QStringLiteral("lblSelectedEngines"))->text(), QStringLiteral("0"));
    QCOMPARE(in<QTabWidget>(main, QStringLiteral("SSTab1"))->currentIndex(), 1);
    QVERIFY(in<QPushButton>(main, QStringLiteral("Command1_0"))->isEnabled());
    // The closed status window may be deleted only later, from the event loop, so the test waits
    // for it to go.
    QTRY_VERIFY(main->findChildren<frmStatus *>().isEmpty());
    QCOMPARE(m_server->requestCount(), 4);
}

void tst_SubmissionRoad::updateFromTheFileMenu_data()
{
    QTest::addColumn<bool>("secondFound");
    QTest::newRow("three files") << true;
    QTest::newRow("second file not found") << false;
}

void tst_SubmissionRoad::updateFromTheFileMenu()
{
    QFETCH(bool, secondFound);
    m_server->setAnswer(
        kEnginePath,
        Answer::ok("\"New\",\"UK\",\"engine\",\"N\",\"GET\",\"http://127.0.0.1:9/\",\"u=<url>\"\r\n"
                   "END,,,,,,"));
    // The failing row is a 200 answer too, so the update has to tell from the words on the page
    // that this is no data file.
    m_server->setAnswer(kRequestPath,
                        secondFound ? Answer::ok("[New]\r\nOther=1")
                                    : Answer::ok("<h1>The file was Not Found on this server</h1>"));
    m_server->setAnswer(kCategoryPath, Answer::ok("Arts\r\nBusiness\r\nOther"));
    m_kit->writeEngines(3);
    m_kit->writeFile(QStringLiteral("catqvr.dat"), "old requests");
    const QByteArray oldCategories = readBytes(m_kit->data + QStringLiteral("category.qvr"));
    m_kit->writeFullSession();
    startKit();
    frmMain *main = m_kit->window();

    // No answers are given here and the update goes ahead; updateRefusedFromTheFileMenu() sets No
    // to stop it.
    BoxLog log;
    main->mnuFileItems_Click(4);
    QCOMPARE(log.texts().size(), 1);
    QVERIFY(log.texts().first().startsWith(
        QStringLiteral("This will update your current engine data")));
    QCOMPARE(log.boxes.first().icon, Prompt::Icon::Question);
    // The update window stands in for the main window until it is closed, after a good update and
    // a failed one alike.
    QVERIFY(!main->isVisible());
    frmUpdateEngines *update = main->findChild<frmUpdateEngines *>();
    QVERIFY(update && update->isVisible());
    QLabel *label1 = in<QLabel>(update, QStringLiteral("Label1"));
    QPushButton *button = in<QPushButton>(update, QStringLiteral("Command1"));

    // Close on the button marks the end of a good update. After a failure the button still says
    // Cancel, so that branch waits for the label instead.
    if (secondFound) {
        QVERIFY(runUntil([&] { return button->text() == QLatin1String("Close"); }));
        QCOMPARE(label1->text(),
                 QStringLiteral("Engines file have been successfully updated. We recommend that "
                                "you update your Engine Data every two weeks."));
        // The answers had no line break at their end; the stored files have one.
        QCOMPARE(readBytes(m_kit->data + QStringLiteral("catqvr.dat")),
                 QByteArray("[New]\r\nOther=1\r\n"));
        QCOMPARE(readBytes(m_kit->data + QStringLiteral("category.qvr")),
                 QByteArray("Arts\r\nBusiness\r\nOther\r\n"));
    } else {
        QVERIFY(runUntil([&] { return label1->text().startsWith(QStringLiteral("Error occur")); }));
        QCOMPARE(button->text(), QStringLiteral("&Cancel"));
        QCOMPARE(readBytes(m_kit->data + QStringLiteral("catqvr.dat")), QByteArray("old requests"));
        QCOMPARE(readBytes(m_kit->data + QStringLiteral("category.qvr")), oldCategories);
    }
    // Put in place with the other two, or not at all.
    QCOMPARE(readBytes(m_kit->data + QStringLiteral("engqvr.dat")).startsWith("\"New\""),
             secondFound);
    QVERIFY(!main->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(main->isVisible());
    QTRY_VERIFY(main->findChildren<frmUpdateEngines *>().isEmpty());
    // The third file is not asked for once the second has failed.
    QCOMPARE(m_server->requestCount(), secondFound ? 3 : 2);
}

void tst_SubmissionRoad::updateRefusedFromTheFileMenu()
{
    m_kit->writeEngines(3);
    const QByteArray engines = readBytes(m_kit->data + QStringLiteral("engqvr.dat"));
    m_kit->writeFullSession();
    startKit();
    BoxLog log;
    log.answers = {QMessageBox::No};
    m_kit->window()->mnuFileItems_Click(4);
    QCOMPARE(log.boxes.size(), 1);
    QVERIFY(m_kit->window()->isVisible());
    QVERIFY(m_kit->window()->findChildren<frmUpdateEngines *>().isEmpty());
    // Runs the event loop for a moment, so that a request sent in spite of the No could reach the
    // server before the count.
    QTest::qWait(50);
    QCOMPARE(m_server->requestCount(), 0);
    QCOMPARE(readBytes(m_kit->data + QStringLiteral("engqvr.dat")), engines);
}

// The question comes up inside start(), so the server's answers and the box clicker are set up
// before it. Unlike the update from the File menu, this one leaves the main window visible beside
// the update window.
void tst_SubmissionRoad::firstStartUpdate()
{
    m_server->setAnswer(
        kEnginePath,
        Answer::ok("\"New\",\"UK\",\"engine\",\"N\",\"GET\",\"http://127.0.0.1:9/\",\"u=<url>\"\r\n"
                   "END,,,,,,"));
    m_server->setAnswer(kRequestPath, Answer::ok("[New]\r\nOther=1"));
    m_server->setAnswer(kCategoryPath, Answer::ok("Arts\r\nBusiness\r\nOther"));
    m_kit->writeFullSession();
    // No engine data file: the first-run question, answered Yes on the real box.
    RealBoxClicker box(QMessageBox::Yes);
    QCOMPARE(m_kit->start(), std::nullopt);
    QVERIFY(box.text.startsWith(QStringLiteral("This is the first time you run the program")));
    frmMain *main = m_kit->window();
    QVERIFY(main->isVisible());
    frmUpdateEngines *update = main->findChild<frmUpdateEngines *>();
    QVERIFY(update && update->isVisible());
    QPushButton *button = in<QPushButton>(update, QStringLiteral("Command1"));
    QVERIFY(runUntil([&] { return button->text() == QLatin1String("Close"); }));
    QVERIFY(readBytes(m_kit->data + QStringLiteral("engqvr.dat")).startsWith("\"New\""));
    QCOMPARE(readBytes(m_kit->data + QStringLiteral("category.qvr")),
             QByteArray("Arts\r\nBusiness\r\nOther\r\n"));
    update->close();
    QVERIFY(main->isVisible());
    QTRY_VERIFY(main->findChildren<frmUpdateEngines *>().isEmpty());
}

QTEST_MAIN(tst_SubmissionRoad)
#include "tst_SubmissionRoad.moc"
