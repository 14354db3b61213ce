// The pages of the status window as a user sees them: the welcome page, written when missing and
// drawn as a browser draws it, and the reports: shown when their files cannot be written, saved
// when no editor can open them, the text report's lines kept whole.
#include "ui/frmStatus.h"

#include "DesktopUrls.h"
#include "SiteProfileFixture.h"
#include "StatusWindowKit.h"
#include "WindowTestKit.h"
#include "report/WelcomePage.h"
#include "ui/HtmlView.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace WindowTestKit;
using namespace StatusWindowKit;
using Answer = LoopbackServer::Answer;

class tst_StatusPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void welcomePage_data();
    void welcomePage();
    void welcomePaneAsDrawn();
    void reportsThatCannotBeWritten();
    void noTextEditor();
    void textReportLinesDoNotFold();

private:
    std::unique_ptr<frmStatus> runOneEngineToReport();

    std::unique_ptr<StatusRig> m_rig;
};

void tst_StatusPages::init()
{
    m_rig = std::make_unique<StatusRig>();
    QVERIFY(m_rig->server.isListening());
}

void tst_StatusPages::cleanup()
{
    m_rig.reset();
}

// A run of one engine that takes the submission, up to the report; null when it did not get
// there.
std::unique_ptr<frmStatus> tst_StatusPages::runOneEngineToReport()
{
    m_rig->server.setDefaultAnswer(Answer::ok("<p>thanks</p>"));
    if (!m_rig->desk.selectEngines(
            m_rig->engineLine(QStringLiteral("Alpha"), QStringLiteral("/a"))))
        return {};
    auto window = m_rig->openWindow();
    window->startRun(siteProfile());
    if (!waitForReport(*window))
        return {};
    return window;
}

void tst_StatusPages::welcomePage_data()
{
    QTest::addColumn<QString>("present"); // "none", "own page", "unwritable"
    QTest::newRow("created when missing") << "none";
    QTest::newRow("an existing page is kept") << "own page";
    QTest::newRow("a page that cannot be written") << "unwritable";
}

void tst_StatusPages::welcomePage()
{
    QFETCH(QString, present);
    const QString page = m_rig->desk.data + QStringLiteral("defqvo.html");
    if (present == QLatin1String("own page"))
        QVERIFY(writeBytes(page, "<p>my own page</p>"));
    if (present == QLatin1String("unwritable")) {
        // A link to a place under a regular file: it can be neither read nor written, for root too.
        QVERIFY(writeBytes(m_rig->desk.dir.filePath(QStringLiteral("plain")), "x"));
        QVERIFY(QFile::link(m_rig->desk.dir.filePath(QStringLiteral("plain/defqvo.html")), page));
    }
    m_rig->server.setAnswer("/a", Answer::ok("<p>thanks</p>"));
    QVERIFY(m_rig->desk.selectEngines(
        m_rig->engineLine(QStringLiteral("Alpha"), QStringLiteral("/a"))));

    auto window = m_rig->openWindow();
    HtmlView *welcome = child<HtmlView>(*window, QStringLiteral("WebBrowser1_2"));
    QVERIFY(shown(*window, "WebBrowser1_2"));
    QVERIFY(!shown(*window, "WebBrowser1_0"));
    if (present == QLatin1String("none")) {
        QCOMPARE(readBytes(page), asWritten(WelcomePage::document()));
        QVERIFY(welcome->toPlainText().contains(QStringLiteral("Thank you for using")));
    } else if (present == QLatin1String("own page")) {
        QCOMPARE(readBytes(page), QByteArray("<p>my own page</p>"));
        QCOMPARE(welcome->toPlainText(), QStringLiteral("my own page"));
    } else {
        QVERIFY(welcome->toPlainText().isEmpty());
    }
    // Whatever became of the page, the run and its report go on.
    window->startRun(siteProfile());
    QVERIFY(waitForReport(*window));
    QCOMPARE(m_rig->boxes->texts(), QStringList {QStringLiteral("Submission done !")});
}

void tst_StatusPages::welcomePaneAsDrawn()
{
    // The page as written, "bgcolor= FFFFF0" and all: drawn on its ivory, its lines in blue and
    // red, as a browser draws it.
    auto window = m_rig->openWindow();
    HtmlView *welcome = child<HtmlView>(*window, QStringLiteral("WebBrowser1_2"));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QImage drawn = welcome->viewport()->grab().toImage();
    QVERIFY(!drawn.isNull());
    QCOMPARE(drawn.pixelColor(2, 2), QColor(0xFF, 0xFF, 0xF0));
    QCOMPARE(drawn.pixelColor(2, drawn.height() - 3), QColor(0xFF, 0xFF, 0xF0));
    int ivory = 0;
    bool blue = false;
    bool red = false;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            ivory += c == QColor(0xFF, 0xFF, 0xF0);
            blue |= c.blue() > 200 && c.red() < 80 && c.green() < 80;
            red |= c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    }
    QVERIFY(ivory > drawn.width() * drawn.height() / 2);
    QVERIFY(blue);
    QVERIFY(red);
}

void tst_StatusPages::reportsThatCannotBeWritten()
{
    // Folders where the reports go: neither file can be written, for root too.
    const QString program = m_rig->desk.core->programDirectory();
    QVERIFY(QDir().mkpath(program + QStringLiteral("/report.html")));
    QVERIFY(QDir().mkpath(program + QStringLiteral("/report.txt")));
    DesktopUrls editor(QStringLiteral("file"));
    const auto window = runOneEngineToReport();
    QVERIFY(window);
    const QString notWritten =
        QStringLiteral("The report could not be written to the program directory.");
    QCOMPARE(m_rig->boxes->texts(),
             (QStringList {QStringLiteral("Submission done !"), notWritten}));
    // The report is in memory: it is shown all the same.
    const QString shownReport =
        child<HtmlView>(*window, QStringLiteral("WebBrowser1_1"))->toPlainText();
    QVERIFY(shownReport.contains(QStringLiteral("Quorvane Report")));
    QVERIFY(shownReport.contains(QStringLiteral("Alpha")));

    // The text report is still there to read and copy; saving says it failed and opens nothing.
    QTest::mouseClick(cmdReport(*window, 1), Qt::LeftButton);
    QVERIFY(child<QPlainTextEdit>(*window, QStringLiteral("txtReport"))
                ->toPlainText()
                .contains(QStringLiteral("Alpha")));
    QTest::mouseClick(cmdReport(*window, 3), Qt::LeftButton);
    QCOMPARE(m_rig->boxes->texts().size(), 3);
    QCOMPARE(m_rig->boxes->texts().last(), notWritten);
    QVERIFY(editor.opened.isEmpty());
    QVERIFY(cmdReport(*window, 3)->isEnabled());

    // Once the place is free, the next save writes the file and opens it.
    QVERIFY(QDir(program + QStringLiteral("/report.txt")).removeRecursively());
    QTest::mouseClick(cmdReport(*window, 3), Qt::LeftButton);
    QCOMPARE(editor.opened,
             QList<QUrl> {QUrl::fromLocalFile(program + QStringLiteral("/report.txt"))});
    QVERIFY(readBytes(program + QStringLiteral("/report.txt")).contains("Alpha"));
}

void tst_StatusPages::noTextEditor()
{
    // No program takes the file: the report is saved, and the user is told where it is.
    const auto window = runOneEngineToReport();
    QVERIFY(window);
    QTest::mouseClick(cmdReport(*window, 1), Qt::LeftButton);
    QTest::mouseClick(cmdReport(*window, 3), Qt::LeftButton);
    const QString file = m_rig->desk.core->programDirectory() + QStringLiteral("/report.txt");
    QVERIFY(readBytes(file).contains("Alpha"));
    QCOMPARE(
        m_rig->boxes->texts(),
        (QStringList {QStringLiteral("Submission done !"),
                      QStringLiteral("The report was saved to ") + file
                          + QStringLiteral(", but no text editor could be opened to show it.")}));
    QCOMPARE(m_rig->boxes->asked.last().icon, Prompt::Icon::Exclamation);
    QVERIFY(cmdReport(*window, 3)->isEnabled());
}

void tst_StatusPages::textReportLinesDoNotFold()
{
    const auto window = runOneEngineToReport();
    QVERIFY(window);
    QTest::mouseClick(cmdReport(*window, 1), Qt::LeftButton);
    auto *text = child<QPlainTextEdit>(*window, QStringLiteral("txtReport"));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // At the window's own size every line of the report, the tabbed rule lines too, is one line
    // on screen; what does not fit scrolls sideways.
    int widest = 0;
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        QVERIFY2(block.layout()->lineCount() <= 1, qPrintable(block.text()));
        if (block.layout()->lineCount() == 1)
            widest = qMax(widest, qCeil(block.layout()->lineAt(0).naturalTextWidth()));
    }
    QVERIFY(text->toPlainText().contains(QStringLiteral("====")));
    if (widest > text->viewport()->width())
        QVERIFY(text->horizontalScrollBar()->maximum() > 0);
}

QTEST_MAIN(tst_StatusPages)
#include "tst_StatusPages.moc"
