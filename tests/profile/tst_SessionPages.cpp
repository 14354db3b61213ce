/*
 * Checks how a session's page source is read from and written to its [Pages] section, next to the
 * site's own section in the same file. Load rows turn bytes into a SessionPages value, and save
 * rows compare the whole file before and after, so a change outside [Pages] is noticed. Further
 * tests mix saveSessionPages with saveSessionFile on one file, since each must leave the other's
 * section alone. The last test cuts a save short and expects the old bytes. init sets the path
 * that the tests share, inside a new folder for each run.
 */
#include "Fixtures.h"
#include "FullDisk.h"
#include "SiteProfileFixture.h"

#include "profile/SessionFile.h"
#include "profile/SessionPages.h"

#include <QTemporaryDir>
#include <QtTest>

// Lets SessionPages be used as a column type in the test data and fetched again by QFETCH.
Q_DECLARE_METATYPE(SessionPages)

namespace {

// A session without a [Pages] section. Rows add their section to its end, so it has to finish with
// a line end.
const QByteArray kOlder = "[Web Site Info]\r\nTitle=Mine\r\nURL=https://www.site.example/\r\n"
                          "Category=Business\r\n";

} // namespace

// The session's [Pages] section: where the site's pages come from.
class TestSessionPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void load_data();
    void load();
    void save_data();
    void save();
    void profileSaveKeepsThePagesSection();
    void ownFileByAnotherNameKeepsItsPages_data();
    void ownFileByAnotherNameKeepsItsPages();
    void fullDiskLeavesTheOldFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Set anew by init, as the folder changes with each run.
    QString m_path;
};

void TestSessionPages::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestSessionPages::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("site.qvr"));
}

void TestSessionPages::load_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<SessionPages>("expected");

    // A missing section is no error and gives the defaults.
    QTest::newRow("older file") << kOlder << SessionPages();
    // The blanks around the value are dropped. The days are left out of the expected value and so
    // take their default.
    QTest::newRow("sitemap") << kOlder + "[Pages]\r\nSitemap= https://www.site.example/s.xml \r\n"
                             << SessionPages {QStringLiteral("https://www.site.example/s.xml"), {}};
    QTest::newRow("list") << kOlder + "[Pages]\r\nList=/home/ann/pages.txt\r\n"
                          << SessionPages {{}, QStringLiteral("/home/ann/pages.txt")};
    // The list comes first in the file and still comes back empty, so the choice does not depend
    // on the order of the keys.
    QTest::newRow("both: the sitemap wins")
        << kOlder + "[Pages]\r\nList=pages.txt\r\nSitemap=https://www.site.example/s.xml\r\n"
        << SessionPages {QStringLiteral("https://www.site.example/s.xml"), {}};
    QTest::newRow("empty values") << kOlder + "[Pages]\r\nSitemap=\r\nList=\r\n" << SessionPages();
    QTest::newRow("another section's keys") << kOlder + "[Notes]\r\nSitemap=x\r\n"
                                            << SessionPages();
    QTest::newRow("days") << kOlder + "[Pages]\r\nList=p.txt\r\nRecentDays= 30 \r\n"
                          << SessionPages {{}, QStringLiteral("p.txt"), 30};
    // Zero is a valid setting and must not be mistaken for a missing value, which would give the
    // default.
    QTest::newRow("no days: the sitemap's own dates only") << kOlder + "[Pages]\r\nRecentDays=0\r\n"
                                                           << SessionPages {{}, {}, 0};
    // A number out of range, a word or an empty value does not make the load fail; the days fall
    // back to the default.
    for (const char *bad : {"-1", "3651", "seven", "7d", ""})
        QTest::addRow("days %s: the default", bad) << kOlder + "[Pages]\r\nRecentDays=" + bad
                + "\r\n" << SessionPages();
}

void TestSessionPages::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(SessionPages, expected);
    QVERIFY(Fixtures::writeBytes(m_path, bytes));
    QCOMPARE(loadSessionPages(m_path), expected);
}

void TestSessionPages::save_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<SessionPages>("pages");
    QTest::addColumn<bool>("saved");
    // The complete file expected after the save, or the unchanged one when the save is refused.
    QTest::addColumn<QByteArray>("after");

    const QString sitemap = QStringLiteral("https://www.site.example/s.xml");
    // Default values need no keys, so no empty [Pages] section is added to a file that has none.
    QTest::newRow("older file, nothing to keep: every byte stays")
        << kOlder << SessionPages() << true << kOlder;
    QTest::newRow("a sitemap added after the site's section")
        << kOlder << SessionPages {sitemap, {}} << true
        << kOlder + "[Pages]\r\nSitemap=https://www.site.example/s.xml\r\n";
    // The sitemap line goes and the list is written inside [Pages], ahead of [Notes], because a
    // line added at the end of the file would belong to the wrong section.
    QTest::newRow("a list replaces the sitemap")
        << kOlder + "[Pages]\r\nSitemap=old.xml\r\n[Notes]\r\nA=1\r\n"
        << SessionPages {{}, QStringLiteral("pages.txt")} << true
        << kOlder + "[Pages]\r\nList=pages.txt\r\n[Notes]\r\nA=1\r\n";
    QTest::newRow("neither removes both, keeps the section line")
        << kOlder + "[Pages]\r\nSitemap=a.xml\r\nList=b.txt\r\n"
        << SessionPages() << true << kOlder + "[Pages]\r\n";
    QTest::newRow("given both, only the sitemap is written")
        << kOlder << SessionPages {sitemap, QStringLiteral("pages.txt")} << true
        << kOlder + "[Pages]\r\nSitemap=https://www.site.example/s.xml\r\n";
    // The address has 25 + 240 = 265 characters, more than a read gives back. Refusing it avoids
    // storing a value that would later load cut short.
    QTest::newRow("too long to read back: refused, file unchanged")
        << kOlder
        << SessionPages {QStringLiteral("https://www.site.example/") + QString(240, u'x'), {}}
        << false << kOlder;
    // The new key goes to the end of its own section and not to the end of the file.
    QTest::newRow("days other than the default are written")
        << kOlder + "[Pages]\r\nSitemap=a.xml\r\n[Notes]\r\nA=1\r\n"
        << SessionPages {QStringLiteral("a.xml"), {}, 14} << true
        << kOlder + "[Pages]\r\nSitemap=a.xml\r\nRecentDays=14\r\n[Notes]\r\nA=1\r\n";
    // The default is 7, and a missing key means the same, so the old 14 is removed rather than
    // replaced by 7.
    QTest::newRow("the default days removes the key")
        << kOlder + "[Pages]\r\nRecentDays=14\r\nList=b.txt\r\n"
        << SessionPages {{}, QStringLiteral("b.txt"), 7} << true
        << kOlder + "[Pages]\r\nList=b.txt\r\n";
    // The load forgives a number out of range, but the save refuses it and writes nothing.
    QTest::newRow("days out of range: refused, file unchanged")
        << kOlder << SessionPages {{}, {}, -2} << false << kOlder;
}

void TestSessionPages::save()
{
    QFETCH(QByteArray, before);
    QFETCH(SessionPages, pages);
    QFETCH(bool, saved);
    QFETCH(QByteArray, after);
    QVERIFY(Fixtures::writeBytes(m_path, before));
    // A refusal is seen in the return value, and the byte comparison after it proves that nothing
    // was written before the refusal.
    QCOMPARE(saveSessionPages(m_path, pages), saved);
    QCOMPARE(Fixtures::readBytes(m_path), after);
}

void TestSessionPages::profileSaveKeepsThePagesSection()
{
    QVERIFY(saveSessionFile(m_path, siteProfile()));
    QVERIFY(saveSessionPages(m_path, SessionPages {QStringLiteral("https://x.example/s.xml"), {}}));
    const QByteArray withPages = Fixtures::readBytes(m_path);
    // Saving the profile again rewrites its own keys in place and leaves [Pages] as it is.
    QVERIFY(saveSessionFile(m_path, loadSessionFile(m_path)));
    QCOMPARE(Fixtures::readBytes(m_path), withPages);
    // Guards the comparison above: without a [Pages] section in the file, equal bytes would prove
    // little.
    QVERIFY(withPages.endsWith("\r\n[Pages]\r\nSitemap=https://x.example/s.xml\r\n"));
}

void TestSessionPages::ownFileByAnotherNameKeepsItsPages_data()
{
    QTest::addColumn<QString>("name");
    // %1 is replaced by the folder's own name, so the path leaves the folder and comes back to the
    // same file.
    QTest::newRow("a path through its folder's parent") << QStringLiteral("../%1/site.qvr");
    QTest::newRow("a link to it") << QStringLiteral("link.qvr");
}

void TestSessionPages::ownFileByAnotherNameKeepsItsPages()
{
    QFETCH(QString, name);
    // The blanks around a.xml, the two sources side by side and the extra Note key would not
    // survive if the section were written anew from a SessionPages value.
    const QByteArray pages = "[Pages]\r\nSitemap= a.xml \r\nList=b.txt\r\nNote=mine\r\n";
    QVERIFY(Fixtures::writeBytes(m_path, kOlder + pages));
    const QString folder = QFileInfo(m_path).dir().dirName();
    // arg is called only when there is a %1 to fill, since Qt warns about a string without a place
    // marker.
    const QString alias = m_dir->filePath(name.contains(u'%') ? name.arg(folder) : name);
    if (!name.contains(u'%'))
        QVERIFY(QFile::link(m_path, alias));
    SiteProfile profile = loadSessionFile(m_path);
    profile.Title = QStringLiteral("Changed");
    // The session's own file: the profile changes, its pages section keeps every byte.
    QVERIFY(saveSessionFile(alias, profile, m_path));
    const QByteArray after = Fixtures::readBytes(m_path);
    // Read through the original path, so in the link row the save must have reached the file
    // behind the link instead of replacing the link.
    QVERIFY(after.startsWith("[Web Site Info]\r\nTitle=Changed\r\n"));
    QVERIFY2(after.contains("\r\n" + pages), after.constData());
}

void TestSessionPages::fullDiskLeavesTheOldFile()
{
    QVERIFY(Fixtures::writeBytes(m_path, kOlder));
    const SessionPages pages {QStringLiteral("https://www.site.example/s.xml"), {}};
    const FullDisk::Outcome got =
        FullDisk::run(kOlder.size() + 8, [&] { return saveSessionPages(m_path, pages); });
    if (got == FullDisk::Outcome::Unsupported)
        QSKIP("no file size limit on this system");
    QCOMPARE(got, FullDisk::Outcome::ReportedFailure);
    // The old part alone would have fitted, so this also rules out a file cut off at the limit.
    QCOMPARE(Fixtures::readBytes(m_path), kOlder);
}

QTEST_GUILESS_MAIN(TestSessionPages)
#include "tst_SessionPages.moc"
