/*
 * Drives a frmPages window against a local HTTP server and checks what it shows, writes and emits.
 * init() builds the core, the server, the box recorder, the file answers and the site, and the
 * window last, since it takes the core and a callback that reads m_site. Tests look up controls by
 * object name, load pages through read(), which waits out the asynchronous fetch, and then look at
 * the model behind the list, the labels, the recorded boxes or the server's last request.
 * cleanup() takes everything down in reverse, so the window goes before the core it was built on.
 */
#include "WindowTestKit.h"
#include "app/PagesTableModel.h"
#include "app/clsMain.h"
#include "ui/frmPages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeView>

using namespace WindowTestKit;
using Answer = LoopbackServer::Answer;

namespace {

// Entry i gets the address base + "p" + i and the day i + 1, so a count of 3 runs from p0 with
// 2026-12-01 to p2 with 2026-12-03. The base must bring its own trailing slash and hold nothing
// that XML needs escaped. The day is a literal 0 followed by the number, so keep count at 9 or
// below.
QByteArray urlset(const QString &base, int count)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (int i = 0; i < count; ++i)
        out += "<url><loc>" + base.toUtf8() + "p" + QByteArray::number(i)
            + "</loc><lastmod>2026-12-0" + QByteArray::number(i + 1) + "</lastmod></url>\n";
    return out + "</urlset>\n";
}

} // namespace

// The Pages window against a loopback site: reading into the list, the filter, the key buttons,
// the keyboard and what a screen reader hears.
class tst_frmPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsFromTheSessionsSource_data();
    void startsFromTheSessionsSource();
    void readsTheSiteIntoTheList_data();
    void readsTheSiteIntoTheList();
    void changedOnlyKeepsTheCount();
    void lastAcceptedComesFromTheLedger();
    void newKeyGoesOut();
    void savesTheKeyFile();
    void keyFileNotWritten_data();
    void keyFileNotWritten();
    void checksTheKey_data();
    void checksTheKey();
    void submitSendsThePagesShown();
    void keyboardOrder();
    void everyControlHasAName();

private:
    // findChild() gives null unless a descendant has both this object name and the type T. Callers
    // use the pointer at once, so the names passed here must match those set in the window.
    template <typename T> T *find(const char *name) const
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    void read();

    // Owns the core that the window is given by reference, so it has to outlive m_window; the
    // order of declaration gives that as well as cleanup() does.
    std::unique_ptr<Desk> m_desk;
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<Boxes> m_boxes;
    std::unique_ptr<frmPages> m_window;
    // The window's callback returns a copy of this at the moment of asking, so a test can change
    // the URL or the key without building a new window.
    SiteProfile m_site;
    // Paths for the file prompt, taken from the front, one for each prompt. Once the list is used
    // up the prompt is answered with an empty string.
    QStringList m_fileAnswers;
};

// QtTest runs this before each test and again before each data row, so no answer, recorded box or
// changed key carries over from one to the next.
void tst_frmPages::init()
{
    m_desk = std::make_unique<Desk>();
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->isListening());
    m_boxes = std::make_unique<Boxes>();
    m_fileAnswers.clear();
    // The answerer is not tied to one window and its lambda holds this, which is why cleanup()
    // puts an empty one in its place.
    Prompt::setFileAnswerer([this](const Prompt::FileRequest &) {
        return m_fileAnswers.isEmpty() ? QString() : m_fileAnswers.takeFirst();
    });
    m_site = SiteProfile();
    // The trailing slash matters: urlset() and the row checks append "p0", "p1" and so on directly
    // to this address.
    m_site.URL = m_server->url(QStringLiteral("/"));
    // The window uses this value as the key: the key file tests expect it both as the file's name
    // and as its content.
    m_site.Password = QStringLiteral("a1B2c3-D4e5");
    m_window = std::make_unique<frmPages>(*m_desk->core, [this] { return m_site; });
}

void tst_frmPages::cleanup()
{
    m_window.reset();
    Prompt::setFileAnswerer({});
    m_boxes.reset();
    m_server.reset();
    m_desk.reset();
}

// The button doubles as the end signal: the click has to disable it before returning, or the wait
// below would pass at once. QTRY_VERIFY keeps the event loop turning so the fetch can proceed. A
// time-out there returns from this function alone, so the calling test goes on to its own checks.
void tst_frmPages::read()
{
    find<QAbstractButton>("cmdRead")->click();
    QTRY_VERIFY(find<QAbstractButton>("cmdRead")->isEnabled());
}

void tst_frmPages::startsFromTheSessionsSource_data()
{
    QTest::addColumn<QByteArray>("pages"); // the session's own lines after its profile
    QTest::addColumn<bool>("list");
    QTest::addColumn<QString>("source");
    // With no [Pages] section the window starts on the sitemap option with an empty source.
    QTest::newRow("an older session") << QByteArray() << false << QString();
    QTest::newRow("a sitemap") << QByteArray("[Pages]\r\nSitemap=https://site.example/s.xml\r\n")
                               << false << "https://site.example/s.xml";
    QTest::newRow("a list file") << QByteArray("[Pages]\r\nList=/home/ann/pages.txt\r\n") << true
                                 << "/home/ann/pages.txt";
}

void tst_frmPages::startsFromTheSessionsSource()
{
    QFETCH(QByteArray, pages);
    QFETCH(bool, list);
    QFETCH(QString, source);
    const QString session = m_desk->dir.filePath(QStringLiteral("site.qvr"));
    QVERIFY(writeBytes(session, "[Web Site Info]\r\nURL=https://site.example/\r\n" + pages));
    m_desk->core->loadSessionFile(session);
    // The window from init() was built before the session was loaded, and what is tested is the
    // state a window takes when it is built. The new one is constructed before the old one is
    // destroyed, so for a moment both exist on the same core.
    m_window = std::make_unique<frmPages>(*m_desk->core, [this] { return m_site; });
    QCOMPARE(find<QRadioButton>("optList")->isChecked(), list);
    QCOMPARE(find<QRadioButton>("optSitemap")->isChecked(), !list);
    QCOMPARE(find<QLineEdit>("txtSource")->text(), source);
}

void tst_frmPages::readsTheSiteIntoTheList_data()
{
    QTest::addColumn<QString>("source"); // empty: what robots.txt names
    QTest::newRow("sitemap address") << QStringLiteral("/sitemap.xml");
    QTest::newRow("robots.txt") << QString();
}

void tst_frmPages::readsTheSiteIntoTheList()
{
    QFETCH(QString, source);
    // robots.txt names /map.xml while the other data row asks for /sitemap.xml directly. Both
    // paths serve the same bytes, so one set of checks fits both rows.
    m_server->setAnswer(
        "/robots.txt",
        Answer::ok("Sitemap: " + m_server->url(QStringLiteral("/map.xml")).toUtf8() + "\n",
                   "text/plain"));
    const QByteArray sitemap = urlset(m_site.URL, 3) + "";
    m_server->setAnswer("/sitemap.xml", Answer::ok(sitemap, "application/xml"));
    m_server->setAnswer("/map.xml", Answer::ok(sitemap, "application/xml"));
    if (!source.isEmpty())
        find<QLineEdit>("txtSource")->setText(m_server->url(source));
    QVERIFY(showActive(*m_window));
    read();

    const QAbstractItemModel *model = find<QTreeView>("lvwPages")->model();
    QCOMPARE(model->rowCount(), 3);
    // The rows keep the order of the sitemap: row 2 is p2 with 2026-12-03. LastAccepted stays
    // empty because this test has written no submission to the ledger.
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(model->index(row, PagesTableModel::Url).data().toString(),
                 m_site.URL + u'p' + QString::number(row));
        QCOMPARE(model->index(row, PagesTableModel::Lastmod).data().toString(),
                 QStringLiteral("2026-12-0%1").arg(row + 1));
        QCOMPARE(model->index(row, PagesTableModel::LastAccepted).data().toString(), QString());
    }
    QCOMPARE(find<QLabel>("lblCount")->text(), QStringLiteral("Pages to send: 3"));
    const QProgressBar *bar = find<QProgressBar>("prgRead");
    QCOMPARE(bar->value(), bar->maximum());
    // The robots.txt row expects "1 file" too, so robots.txt itself is not counted among the files
    // read. Just the start is compared, since the label may go on after it.
    QVERIFY(find<QLabel>("lblRead")->text().startsWith(QStringLiteral("3 pages from 1 file.")));
}

void tst_frmPages::changedOnlyKeepsTheCount()
{
    // No engine has accepted a page yet, so every page is changed.
    m_server->setAnswer("/sitemap.xml", Answer::ok(urlset(m_site.URL, 4), "application/xml"));
    find<QLineEdit>("txtSource")->setText(m_server->url(QStringLiteral("/sitemap.xml")));
    read();
    // The filter acts on the pages already read; no second read() is needed, and the count stays
    // at 4.
    find<QCheckBox>("chkChanged")->click();
    QCOMPARE(find<QTreeView>("lvwPages")->model()->rowCount(), 4);
    QCOMPARE(find<QLabel>("lblCount")->text(), QStringLiteral("Pages to send: 4"));
}

void tst_frmPages::lastAcceptedComesFromTheLedger()
{
    // The second page was accepted at the lastmod it still has: shown, and not changed.
    Ledger &ledger = m_desk->core->ledger();
    LedgerRun run;
    run.startedAt = QDateTime::fromMSecsSinceEpoch(1765000000000);
    run.frontEnd = QStringLiteral("window");
    // The id comes back as an optional and is copied into run, so that write() below gets the run
    // with its id set.
    const std::optional<qint64> id = ledger.beginRun(run);
    QVERIFY(id);
    run.id = *id;
    LedgerSubmission row;
    row.engine = QStringLiteral("IndexNow");
    row.method = QStringLiteral("JSON");
    // Address and lastmod must equal what urlset() makes for i = 1, which is p1 with day 02.
    // Another day would make the page a changed one, and the filter at the end would keep it.
    row.url = m_site.URL + QStringLiteral("p1");
    row.lastmod = QStringLiteral("2026-12-02");
    row.outcome = QStringLiteral("Success");
    row.httpStatus = 202;
    row.decidedAt = run.startedAt;
    QVERIFY(ledger.write(run, {row}));

    m_server->setAnswer("/sitemap.xml", Answer::ok(urlset(m_site.URL, 4), "application/xml"));
    find<QLineEdit>("txtSource")->setText(m_server->url(QStringLiteral("/sitemap.xml")));
    read();
    const QAbstractItemModel *model = find<QTreeView>("lvwPages")->model();
    QCOMPARE(model->rowCount(), 4);
    // decidedAt was set to run.startedAt above, so the expected text is the same for either time.
    // If the two are ever set apart here, this line has to name the one the column shows.
    QCOMPARE(model->index(1, PagesTableModel::LastAccepted).data().toString(),
             run.startedAt.toString(Qt::ISODate));
    QCOMPARE(model->index(1, PagesTableModel::Engine).data().toString(),
             QStringLiteral("IndexNow"));
    QCOMPARE(model->index(0, PagesTableModel::LastAccepted).data().toString(), QString());
    // The model pointer fetched before the click is used again after it: the filter narrows the
    // same model from 4 rows to 3, dropping p1, and does not put another model into the view.
    find<QCheckBox>("chkChanged")->click();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(find<QLabel>("lblCount")->text(), QStringLiteral("Pages to send: 3"));
}

void tst_frmPages::newKeyGoesOut()
{
    // keyMade carries the new key as its first argument, so at(0).at(0) is the key of the first
    // click. The signal comes during the click, which is why the count is read without waiting.
    QSignalSpy made(m_window.get(), &frmPages::keyMade);
    find<QAbstractButton>("cmdNewKey")->click();
    find<QAbstractButton>("cmdNewKey")->click();
    QCOMPARE(made.count(), 2);
    const QString key = made.at(0).at(0).toString();
    QCOMPARE(key.size(), 32);
    QVERIFY(KeyFileCheck::isValidKey(key));
    // A generator that started from the same state on each click would pass the length and
    // validity checks and fail here.
    QVERIFY(key != made.at(1).at(0).toString());
}

void tst_frmPages::savesTheKeyFile()
{
    // The prompt is answered with a folder, and the window itself adds the file name, which is the
    // key followed by ".txt".
    m_fileAnswers << m_desk->dir.path();
    find<QAbstractButton>("cmdSaveKey")->click();
    // The comparison is byte for byte: the file holds the key with no line end and no byte order
    // mark.
    QCOMPARE(readBytes(m_desk->dir.filePath(m_site.Password + QStringLiteral(".txt"))),
             m_site.Password.toUtf8());
    QVERIFY(m_boxes->asked.isEmpty());
    QVERIFY(find<QLabel>("lblKey")->text().startsWith(QStringLiteral("Saved ")));
}

void tst_frmPages::keyFileNotWritten_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("folder"); // under the temporary folder
    QTest::addColumn<QString>("boxHas");
    QTest::newRow("no key") << QString() << QString() << "holds no key";
    // Used as a file name, this key would lead out of the chosen folder. It is refused with the
    // same words as a missing key.
    QTest::newRow("key with a slash") << "../../etc/x1" << QString() << "holds no key";
    // A folder under a regular file cannot be written, not even by root.
    QTest::newRow("folder under a file") << "a1B2c3-D4e5"
                                         << "plain/sub"
                                         << "could not be saved";
}

// One box must come up during the click, and its text tells the two causes apart: in the first two
// rows the key is at fault, in the third the folder. An empty folder column stands for the
// temporary folder itself.
void tst_frmPages::keyFileNotWritten()
{
    QFETCH(QString, password);
    QFETCH(QString, folder);
    QFETCH(QString, boxHas);
    QVERIFY(writeBytes(m_desk->dir.filePath(QStringLiteral("plain")), "x"));
    m_site.Password = password;
    m_fileAnswers << m_desk->dir.filePath(folder);
    find<QAbstractButton>("cmdSaveKey")->click();
    QCOMPARE(m_boxes->asked.size(), 1);
    QVERIFY2(m_boxes->asked.first().text.contains(boxHas), qPrintable(m_boxes->asked.first().text));
    QVERIFY(!QFile::exists(m_desk->dir.filePath(QStringLiteral("plain/sub/a1B2c3-D4e5.txt"))));
}

void tst_frmPages::checksTheKey_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("says");
    // The body ends with a line feed and still counts as a match, so the comparison has to
    // tolerate a line end after the key.
    QTest::newRow("matches") << 200 << QByteArray("a1B2c3-D4e5\n") << "holds the key";
    QTest::newRow("differs") << 200 << QByteArray("another-key") << "does not hold the key";
    QTest::newRow("missing") << 404 << QByteArray() << "is not there";
    // Status 0 is a marker of this table: checksTheKey() turns it into a connection reset before
    // any header is sent.
    QTest::newRow("unreachable") << 0 << QByteArray() << "could not be fetched";
}

void tst_frmPages::checksTheKey()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, says);
    m_server->setAnswer("/a1B2c3-D4e5.txt",
                        status == 200     ? Answer::ok(body, "text/plain")
                            : status == 0 ? Answer::resetBeforeHeaders()
                                          : Answer::withStatus(status));
    auto *check = find<QAbstractButton>("cmdCheckKey");
    check->click();
    // The click must disable the button at once; that is what makes its return to enabled a usable
    // sign that the check has ended.
    QVERIFY(!check->isEnabled());
    QTRY_VERIFY(check->isEnabled());
    const QString text = find<QLabel>("lblKey")->text();
    QVERIFY2(text.contains(says), qPrintable(text));
    QVERIFY2(!text.contains(m_site.Password), "the key is masked");
    // The key file is fetched from the root of the site: the slash that ends the site's URL, then
    // the key, then ".txt".
    QCOMPARE(m_server->lastRequest().path(), QByteArray("/a1B2c3-D4e5.txt"));
}

void tst_frmPages::submitSendsThePagesShown()
{
    // One inner list for each signal, so the outer size counts the submissions and the inner one
    // the pages in them.
    QList<QList<PageToSend>> wanted;
    connect(m_window.get(), &frmPages::submitRequested, this,
            [&](const QList<PageToSend> &pages) { wanted << pages; });
    const QAbstractButton *submit = find<QAbstractButton>("cmdSubmit");
    QVERIFY(!submit->isEnabled()); // nothing read yet
    m_server->setAnswer("/sitemap.xml", Answer::ok(urlset(m_site.URL, 3), "application/xml"));
    find<QLineEdit>("txtSource")->setText(m_server->url(QStringLiteral("/sitemap.xml")));
    read();
    QVERIFY(submit->isEnabled());
    QVERIFY2(submit->toolTip().contains(QStringLiteral("IndexNow")), qPrintable(submit->toolTip()));

    // Without a key nothing goes out.
    const QString key = m_site.Password;
    // Clearing m_site is enough, because the window asks its callback for the site again when the
    // button is clicked.
    m_site.Password.clear();
    find<QAbstractButton>("cmdSubmit")->click();
    QCOMPARE(m_boxes->asked.size(), 1);
    QVERIFY(m_boxes->asked.first().text.contains(QStringLiteral("holds no key")));
    QVERIFY(wanted.isEmpty());

    // By keyboard: after the key buttons, then by its access key.
    m_site.Password = key;
    // Focus and access keys need an active window; without this QApplication::focusWidget() would
    // not follow the keys.
    QVERIFY(showActive(*m_window));
    find<QWidget>("cmdCheckKey")->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), find<QWidget>("cmdCheckKey"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // With pages read the button is enabled and takes its place between cmdCheckKey and cmdClose.
    // In keyboardOrder() nothing has been read, so Tab passes over it there.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdSubmit"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdClose"));
    QTest::keyClick(m_window.get(), Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(wanted.size(), 1);
    QCOMPARE(wanted.first().size(), 3);
    // Index 2 is the last of three pages, p2 with 2026-12-03, so both the address and the lastmod
    // travel with the signal.
    QCOMPARE(wanted.first().at(2).url, m_site.URL + QStringLiteral("p2"));
    QCOMPARE(wanted.first().at(2).lastmod, QStringLiteral("2026-12-03"));
    QVERIFY(submit->isEnabled());
}

void tst_frmPages::keyboardOrder()
{
    QVERIFY(showActive(*m_window));
    find<QWidget>("optSitemap")->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), find<QWidget>("optSitemap"));
    // The list ends where it began, which shows that Tab goes round. optList is missing because
    // Tab stops at the checked button of an exclusive group, and cmdSubmit because it is disabled
    // until pages are read.
    const QStringList order = {"txtSource", "cmdBrowse",  "cmdRead",     "lvwPages", "chkChanged",
                               "cmdNewKey", "cmdSaveKey", "cmdCheckKey", "cmdClose", "optSitemap"};
    for (const QString &name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
    // The access keys reach the controls too.
    QTest::keyClick(m_window.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(find<QRadioButton>("optList")->isChecked());
    QTest::keyClick(m_window.get(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(find<QCheckBox>("chkChanged")->isChecked());
}

void tst_frmPages::everyControlHasAName()
{
    const QList<QWidget *> widgets = m_window->findChildren<QWidget *>();
    int controls = 0;
    for (const QWidget *w : widgets) {
        // Counts as a control: whatever can take the focus, and also progress bars and named
        // labels, which take none but still have something for a screen reader to tell.
        const bool control = w->focusPolicy() != Qt::NoFocus
            || qobject_cast<const QProgressBar *>(w)
            || (qobject_cast<const QLabel *>(w) && !w->objectName().isEmpty());
        // Qt gives "qt_" names to the inner widgets of its own controls; those and their direct
        // children are not the window's to name.
        if (!control || w->objectName().startsWith(QLatin1String("qt_")) || !w->parentWidget()
            || w->parentWidget()->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (qobject_cast<const QTreeView *>(w->parentWidget()))
            continue; // the list's own parts
        ++controls;
        QVERIFY2(!w->accessibleName().isEmpty(),
                 qPrintable(w->objectName() + u' ' + w->metaObject()->className()));
    }
    // Guards the loop itself: if the filters above let nothing through, no name would be checked
    // and the test would still pass. It is a lower bound, so adding a control does not break it.
    QVERIFY(controls >= 15);
}

QTEST_MAIN(tst_frmPages)
#include "tst_frmPages.moc"
