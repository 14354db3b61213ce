/*
 * Checks that the days a session sets decide whether a page accepted some days ago counts as
 * changed. Each case writes a session file and a list of one page into a temporary folder, and
 * records one accepted submission of that page in a ledger there. It then loads the session into a
 * clsMain and runs a PagesReading over the list. The ledger row has to be there before the reading
 * starts, as the page's age is known only from it.
 */
#include "app/PagesReading.h"
#include "app/clsMain.h"
#include "ledger/Ledger.h"

#include "Fixtures.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kSite = QStringLiteral("http://www.site.example/");
const QString kPage = QStringLiteral("http://www.site.example/b");

} // namespace

// The Pages window's reading: a page without lastmod counts as changed by the days setting of
// the session the windows hold.
class tst_PagesReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void changedFollowsTheSessionsDays_data();
    void changedFollowsTheSessionsDays();
};

void tst_PagesReading::changedFollowsTheSessionsDays_data()
{
    QTest::addColumn<QByteArray>("pages"); // the session's [Pages] lines
    QTest::addColumn<bool>("newSession"); // a new session after loading that one
    QTest::addColumn<int>("acceptedDaysAgo");
    QTest::addColumn<bool>("changed");

    QTest::newRow("older session: 7 days") << QByteArray() << false << 3 << false;
    QTest::newRow("older session, accepted long ago") << QByteArray() << false << 8 << true;
    // The same 3 days as in the first row, but now past a limit of 2, so the page counts as
    // changed.
    QTest::newRow("2 days") << QByteArray("RecentDays=2\r\n") << false << 3 << true;
    QTest::newRow("30 days") << QByteArray("RecentDays=30\r\n") << false << 10 << false;
    // With the loaded 2 days a page accepted 3 days ago would be changed; false shows that the new
    // session did not keep them.
    QTest::newRow("a new session has the default")
        << QByteArray("RecentDays=2\r\n") << true << 3 << false;
}

void tst_PagesReading::changedFollowsTheSessionsDays()
{
    QFETCH(QByteArray, pages);
    QFETCH(bool, newSession);
    QFETCH(int, acceptedDaysAgo);
    QFETCH(bool, changed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = dir.path() + QStringLiteral("/data/");
    QVERIFY(QDir().mkpath(data));
    QVERIFY(Fixtures::copyBundledLists(data));
    const QString session = dir.filePath(QStringLiteral("site.qvr"));
    QVERIFY(Fixtures::writeBytes(
        session, "[Web Site Info]\r\nURL=" + kSite.toUtf8() + "\r\n[Pages]\r\n" + pages));
    const QString list = dir.filePath(QStringLiteral("pages.txt"));
    // The list holds the bare address and no lastmod, which leaves the decision to the days
    // setting.
    QVERIFY(Fixtures::writeBytes(list, kPage.toUtf8() + '\n'));
    {
        // The block ends this ledger before clsMain is given the same data folder.
        Ledger ledger(data);
        LedgerRun run;
        run.startedAt = QDateTime::currentDateTimeUtc();
        run.id = ledger.beginRun(run).value_or(0);
        QVERIFY(run.id > 0);
        LedgerSubmission row;
        row.runId = run.id;
        row.engine = QStringLiteral("IndexNow");
        row.url = kPage;
        row.outcome = QStringLiteral("Success");
        row.httpStatus = 200;
        row.decidedAt = QDateTime::currentDateTimeUtc().addDays(-acceptedDaysAgo);
        QVERIFY(ledger.write(run, {row}));
    }

    QSettings settings(dir.filePath(QStringLiteral("Quorvane.conf")), QSettings::IniFormat);
    clsMain core(data, settings);
    core.loadSessionFile(session);
    if (newSession)
        core.newSession({});
    PagesReading reading(core);
    QSignalSpy finished(&reading, &PagesReading::finished);
    reading.start(kSite, SessionPages {QString(), list});
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(reading.rows().size(), 1);
    QCOMPARE(reading.rows().first().changed, changed);
}

QTEST_GUILESS_MAIN(tst_PagesReading)
#include "tst_PagesReading.moc"
