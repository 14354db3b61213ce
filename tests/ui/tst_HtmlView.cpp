/*
 * Checks how the view turns a local file into a page and what it keeps away from. Small pages are
 * written to a temporary directory, opened by path and compared as plain text, covering encodings,
 * files rewritten on disk and files deleted. Two further tests look at the outside: a loopback
 * server counts the requests a page causes, and a URL handler records the links passed on to the
 * desktop. Neither needs a real network or browser.
 */
#include "ui/HtmlView.h"

#include "Fixtures.h"
#include "LoopbackServer.h"
#include "core/Inet.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

// Stands in for the user's browser: records what the view asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public Q_SLOTS:
    // Called by name through setUrlHandler, so it has to stay a slot that takes a single QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

class tst_HtmlView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void navigateShowsFile_data();
    void navigateShowsFile();
    void refreshShowsCurrentContent();
    void missingFileShowsEmptyPage();
    void pageLoadsNothingRemote();
    void linksOpenOnlyWebAddresses_data();
    void linksOpenOnlyWebAddresses();

private:
    QString writePage(const QString &name, const QByteArray &bytes);

    // Shared by all tests and removed with the object; a page written under a name already used
    // replaces the earlier one.
    QTemporaryDir m_dir;
};

void tst_HtmlView::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

// Writes the bytes as they are, with no text conversion, which the encoding rows rely on. An empty
// path means the write failed.
QString tst_HtmlView::writePage(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    if (!Fixtures::writeBytes(path, bytes))
        return QString();
    return path;
}

void tst_HtmlView::navigateShowsFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << QByteArray(
        "<html><body><p>Thank you for your submission</p></body></html>\r\n")
                           << "Thank you for your submission";
    // C3 A9 is one letter in UTF-8; read byte by byte it would show as two.
    QTest::newRow("UTF-8") << QByteArray("<html><body>Caf\xC3\xA9 listed</body></html>")
                           << QStringLiteral("Caf\u00e9 listed");
    // A lone E9 before a space is not valid UTF-8, so the page has to be read as a single-byte
    // encoding. 93 and 94 are curly quotes in Windows-1252 but control codes in Latin-1, which
    // tells those two apart.
    QTest::newRow("Windows-1252") << QByteArray("<html><body>Caf\xE9 \x93listed\x94</body></html>")
                                  << QStringLiteral("Caf\u00e9 \u201clisted\u201d");
}

void tst_HtmlView::navigateShowsFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString path = writePage(QStringLiteral("page.html"), bytes);
    QVERIFY(!path.isEmpty());

    HtmlView view;
    view.Navigate(path);
    // Trimmed, since line breaks around the text are of no interest here.
    QCOMPARE(view.toPlainText().trimmed(), shown);
    QCOMPARE(view.currentFile(), path);
}

void tst_HtmlView::refreshShowsCurrentContent()
{
    const QString path =
        writePage(QStringLiteral("qvrtemp.html"), "<html><body>first answer</body></html>");
    HtmlView view;
    view.Navigate(path);
    QCOMPARE(view.toPlainText().trimmed(), QStringLiteral("first answer"));

    // The same path with new content: opening it again must not show the text kept from the first
    // time.
    QVERIFY(Fixtures::writeBytes(path, "<html><body>second answer</body></html>"));
    view.Navigate(path);
    view.Refresh();
    QCOMPARE(view.toPlainText().trimmed(), QStringLiteral("second answer"));

    QVERIFY(Fixtures::writeBytes(path, "<html><body>third answer</body></html>"));
    // This time Refresh alone has to read the file again.
    view.Refresh();
    QCOMPARE(view.toPlainText().trimmed(), QStringLiteral("third answer"));
}

void tst_HtmlView::missingFileShowsEmptyPage()
{
    const QString path = writePage(QStringLiteral("gone.html"), "<html><body>here</body></html>");
    HtmlView view;
    view.Navigate(path);
    QVERIFY(QFile::remove(path));
    // The old text must go as well: a view that kept the last page when the file cannot be read
    // would still show "here".
    view.Refresh();
    QVERIFY(view.toPlainText().trimmed().isEmpty());
}

void tst_HtmlView::pageLoadsNothingRemote()
{
    LoopbackServer server;
    QVERIFY(server.isListening());
    // Whatever address is asked for gets a good answer, so a request would not fail unnoticed but
    // be counted.
    server.setDefaultAnswer(LoopbackServer::Answer::ok("GIF89a", "image/gif"));
    // Three remote references of different kinds, a style sheet, a background and an image, plus
    // an image that lies beside the page.
    const QByteArray page = "<html><head><link rel=\"stylesheet\" href=\""
        + server.url("/style.css").toUtf8() + "\"></head><body background=\""
        + server.url("/back.png").toUtf8() + "\">" + "<img src=\"" + server.url("/x.png").toUtf8()
        + "\"><img src=\"local.png\">" + "<p>answer</p></body></html>";
    writePage(QStringLiteral("local.png"), "not an image");
    const QString path = writePage(QStringLiteral("remote.html"), page);

    HtmlView view;
    view.resize(400, 300);
    // Shown and exposed, so that the page is really laid out and painted, when a document would
    // ask for its images.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.Navigate(path);
    view.Refresh();
    Fixtures::flushPostedEvents();

    // A request made now arrives after anything the view might have asked for.
    Inet probe;
    // Direct access keeps a proxy from standing between the probe and the local server.
    probe.setAccessType(Inet::icDirect);
    QVERIFY(probe.Execute(server.url(QStringLiteral("/probe")), QStringLiteral("GET")));
    QVERIFY(server.waitForRequests(1));
    QTRY_VERIFY(!probe.StillExecuting());
    // One request in all, and it is the probe's; a fetched style sheet, for instance, would make
    // it two.
    QCOMPARE(server.requestCount(), 1);
    QCOMPARE(server.lastRequest().path(), QByteArray("/probe"));
    // Asked directly, the view hands back nothing, not even raw bytes, and that holds for
    // local.png too, although the file exists.
    QVERIFY(view.loadResource(QTextDocument::ImageResource, QUrl(server.url("/x.png"))).isNull());
    QVERIFY(view.loadResource(QTextDocument::ImageResource,
                              QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("local.png"))))
                .isNull());
    QCOMPARE(view.toPlainText().contains(QStringLiteral("answer")), true);
}

void tst_HtmlView::linksOpenOnlyWebAddresses_data()
{
    QTest::addColumn<QUrl>("link");
    QTest::addColumn<bool>("opened");

    QTest::newRow("http") << QUrl(QStringLiteral("http://127.0.0.1:1/listing")) << true;
    QTest::newRow("https") << QUrl(QStringLiteral("https://127.0.0.1:1/listing")) << true;
    QTest::newRow("file") << QUrl(QStringLiteral("file:///etc/passwd")) << false;
    QTest::newRow("mail") << QUrl(QStringLiteral("mailto:someone@example.test")) << false;
    QTest::newRow("script") << QUrl(QStringLiteral("javascript:alert(1)")) << false;
    QTest::newRow("relative") << QUrl(QStringLiteral("submit.cgi?x=1")) << false;
}

void tst_HtmlView::linksOpenOnlyWebAddresses()
{
    QFETCH(QUrl, link);
    QFETCH(bool, opened);
    UrlCatcher catcher;
    const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                 QStringLiteral("file"), QStringLiteral("mailto"),
                                 QStringLiteral("javascript")};
    // The unwanted schemes are registered as well: a link wrongly passed on is then recorded by
    // the catcher instead of starting a program on the desktop.
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");

    HtmlView view;
    // Emitting the signal stands for the user's click, so no page or mouse position is needed.
    Q_EMIT view.anchorClicked(link);

    // Taken back before the comparison, because a failing QCOMPARE returns at once and would leave
    // handlers pointing at a catcher that no longer exists.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    // A web address must arrive exactly once and unchanged, the others not at all.
    QCOMPARE(catcher.opened, opened ? QList<QUrl> {link} : QList<QUrl>());
}

// The classes with Q_OBJECT are declared in this .cpp, so the moc output has to be included after
// them or the program will not link.
QTEST_MAIN(tst_HtmlView)
#include "tst_HtmlView.moc"
