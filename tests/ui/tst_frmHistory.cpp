// File > History and File > Preview on the real main window, offscreen: past runs newest first,
// a run's engines with their reasons, the search by URL as a value, and the preview of the
// selected engines' requests with the password masked, copied to the clipboard.
#include "MainWindowKit.h"

#include "ledger/LedgerWriter.h"
#include "ui/frmHistory.h"
#include "ui/frmPreview.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

// Each test gets its own window kit and box log from init(), so runs written to the ledger or
// engines loaded by one test do not reach the next.
class tst_frmHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void menuItemsStandBesideTheFileItems();
    void historyShowsRunsReasonsAndSearch();
    void previewMasksThePasswordAndCopies();

private:
    // Two runs in the ledger: the first with a refusal, the second all taken.
    void writeRuns();
    // Looks through the application's top-level windows by object name and skips hidden ones. The
    // result is null when no such window is showing or when it is of another class, so the same
    // call also tells that a window has closed.
    template <typename T> T *opened(const char *window) const
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String(window) && w->isVisible())
                return qobject_cast<T *>(w);
        }
        return nullptr;
    }
    QAction *item(const char *name) const
    {
        return m_kit->find<QAction>(QString::fromLatin1(name));
    }

    std::unique_ptr<MainWindowKit> m_kit;
    std::unique_ptr<BoxLog> m_log;
};

void tst_frmHistory::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_frmHistory::init()
{
    m_kit = std::make_unique<MainWindowKit>();
    m_log = std::make_unique<BoxLog>();
    // The engine and session files are written before start(), so that the window comes up with
    // them in place.
    m_kit->writeEngines(3);
    m_kit->writeFullSession();
    QCOMPARE(m_kit->start(), std::nullopt);
}

void tst_frmHistory::cleanup()
{
    // Qt Test calls this after a failed test too, so the next one never meets a window left over
    // from it.
    m_kit.reset();
    m_log.reset();
}

void tst_frmHistory::writeRuns()
{
    qint64 clock = 1700000000000;
    // Each call moves the clock on by one second, the first giving 1700000001000. The writer gets
    // the same function, so the second run is later than the first whatever the speed of the
    // machine, and the newest-first order can be checked.
    const auto tick = [&clock] { return QDateTime::fromMSecsSinceEpoch(clock += 1000); };
    for (int n = 0; n < 2; ++n) {
        LedgerRun run;
        run.startedAt = tick();
        run.frontEnd = n == 0 ? QStringLiteral("cli") : QStringLiteral("window");
        run.siteUrl = QStringLiteral("http://site.example/");
        LedgerWriter writer(m_kit->core().ledger(), run, nullptr, tick);
        // One entry is filled again and again, and fields not set anew keep their last value. In
        // the second run Bing therefore goes in as a success with 202 Accepted, like IndexNow.
        RunRecordEntry entry;
        entry.engine = QStringLiteral("IndexNow");
        entry.outcome = RunRecordEntry::kSuccess;
        entry.httpStatus = 202;
        entry.reason = QStringLiteral("Accepted");
        writer.add(entry);
        entry.engine = QStringLiteral("Bing");
        if (n == 0) {
            entry.outcome = RunRecordEntry::kUnsuccess;
            entry.httpStatus = 403;
            entry.reason = QStringLiteral("Forbidden");
            entry.failure = QStringLiteral("HTTP status");
        }
        writer.add(entry);
        if (n == 0) {
            // Worded as the status list words it, not as the ledger keeps it.
            entry.engine = QStringLiteral("Ask");
            entry.httpStatus = 0;
            entry.reason.clear();
            entry.failure = QStringLiteral("no request built");
            // The outcome is still the unsuccess set for Bing. The first run thus holds three
            // entries, two of them refused, and the second run holds two.
            writer.add(entry);
        }
        writer.finish();
    }
}

void tst_frmHistory::menuItemsStandBesideTheFileItems()
{
    auto *file = m_kit->window()->findChild<QMenu *>(QStringLiteral("mnuFile"));
    QStringList texts;
    // The whole menu is read in order with "-" for a separator, so an item that is added, lost or
    // moved breaks the comparison.
    for (QAction *action : file->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts,
             (QStringList {"&New Session", "&Load existing session", "&Save current Session", "-",
                           "&Update engine data", "&Configuration", "&History", "Pre&view",
                           "&Pages...", "-", "&Exit"}));
    // The menu's own items keep their places in their array.
    QCOMPARE(item("mnuFileItems_7")->text(), QStringLiteral("&Exit"));
}

void tst_frmHistory::historyShowsRunsReasonsAndSearch()
{
    // The ledger is filled first, so the window finds both runs when it opens.
    writeRuns();
    item("mnuHistory")->trigger();
    auto *window = opened<frmHistory>("frmHistory");
    QVERIFY(window);
    auto *runs = window->findChild<QTreeWidget *>(QStringLiteral("lstRuns"));
    QAbstractItemModel *rows =
        window->findChild<QTreeView *>(QStringLiteral("lstSubmissions"))->model();
    // Watches the model for the rest of the test and reports a failure if its signals and its rows
    // disagree, for example while a search replaces the rows of a run.
    QAbstractItemModelTester tester(rows);
    // A cell outside the model reads as an empty string, so a missing row shows up as a failed
    // comparison and not as a crash.
    const auto cell = [rows](int row, int column) {
        return rows->index(row, column).data().toString();
    };
    QCOMPARE(runs->topLevelItemCount(), 2);
    QCOMPARE(runs->topLevelItem(0)->text(2), QStringLiteral("window")); // newest first
    // Two of the older run's three entries were unsuccessful, Bing and Ask.
    QCOMPARE(runs->topLevelItem(1)->text(5), QStringLiteral("2"));

    // Choosing a run fills the lower list with that run's entries alone.
    runs->setCurrentItem(runs->topLevelItem(1));
    QCOMPARE(rows->rowCount(), 3);
    QCOMPARE(cell(0, 2), QStringLiteral("202 Accepted"));
    QCOMPARE(cell(1, 0), QStringLiteral("Bing"));
    QCOMPARE(cell(1, 1), QStringLiteral("Unsuccess"));
    QCOMPARE(cell(1, 2), QStringLiteral("403 Forbidden"));
    QCOMPARE(cell(2, 2), QStringLiteral("nothing to send"));

    auto *search = window->findChild<QLineEdit *>(QStringLiteral("txtSearchURL"));
    search->setText(QStringLiteral("http://site.example/"));
    QTest::keyClick(search, Qt::Key_Return);
    // The search goes over all runs and not just the chosen one: three entries of the first and
    // two of the second make five.
    QCOMPARE(rows->rowCount(), 5);
    // Taken as a plain value this matches no URL, hence 0 rows. Pasted into the query text it
    // would make the condition true for every row.
    search->setText(QStringLiteral("x' OR '1'='1"));
    window->findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
    QCOMPARE(rows->rowCount(), 0);
    QCOMPARE(m_kit->core().historyRuns().size(), 2);
    window->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    // Polled, because the window may need the event loop before it is gone.
    QTRY_VERIFY(!opened<frmHistory>("frmHistory"));
}

void tst_frmHistory::previewMasksThePasswordAndCopies()
{
    // A template that carries the password, as the IndexNow engines' key.
    m_kit->writeFile(
        QStringLiteral("engqvr.dat"),
        "\"Key Engine\",\"UK\",\"engine\",\"N\",\"GET\",\"http://127.0.0.1:9/indexnow\","
        "\"url=<url>&key=<password>\"\r\n\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    // Has to follow the write above. It replaces the three engines from init() with the single one
    // in the file, whose list is closed by the END row.
    QVERIFY(
        m_kit->core().loadEngines(QStringLiteral("Business"), QStringLiteral("General Interest")));
    // The preview covers selected engines only, so without this there would be no request to look
    // for.
    m_kit->core().selection().selectAllEngines();
    item("mnuPreview")->trigger();
    auto *window = opened<frmPreview>("frmPreview");
    QVERIFY(window);
    auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("txtPreview"));
    QVERIFY(text->isReadOnly());
    QVERIFY2(text->toPlainText().contains(QLatin1String("Key Engine")),
             qPrintable(text->toPlainText()));
    QVERIFY(text->toPlainText().contains(QLatin1String("key=*****")));
    // Finding the mask is not enough, since the password could still be shown at another place in
    // the text.
    QVERIFY(!text->toPlainText().contains(QLatin1String("secret")));
    window->findChild<QPushButton *>(QStringLiteral("cmdCopy"))->click();
    // The copy must equal the text on show, so the clipboard carries the mask as well.
    QCOMPARE(QApplication::clipboard()->text(), text->toPlainText());
    window->close();
}

QTEST_MAIN(tst_frmHistory)
#include "tst_frmHistory.moc"
