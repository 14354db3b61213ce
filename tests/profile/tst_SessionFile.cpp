/*
 * Saves and loads session files in a temporary folder and compares both the raw bytes and the
 * profile read back. A profile goes out through saveSessionFile and returns through
 * loadSessionFile, with the password read on load but dropped on save. Other tests start from
 * bytes written by hand, to pin the defaults, the handling of foreign sections and the cleaning of
 * line breaks. The last ones make the save fail and check that what was there before is still
 * whole. init gives each run its own folder, so no test depends on files left by another.
 */
#include "Fixtures.h"
#include "FullDisk.h"
#include "SiteProfileFixture.h"

#include "core/ProfileFile.h"
#include "profile/RemoveCrLf.h"
#include "profile/SessionFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kSection = QStringLiteral("Web Site Info");

// The shared profile with text outside ASCII in two fields: a session file is UTF-8.
SiteProfile filledProfile()
{
    // Works on a copy of the shared profile. The ü takes two bytes in UTF-8, C3 BC, and the byte
    // comparisons below rely on that.
    SiteProfile p = siteProfile();
    p.YourName = QStringLiteral("Ada Grün");
    p.Company = QStringLiteral("Grün & Sons");
    return p;
}

} // namespace

class TestSessionFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void removeCrLf_data();
    void removeCrLf();

    void newSession_data();
    void newSession();

    void savedFileHoldsSixteenKeysInOrder();
    void roundTripKeepsEverythingButPassword();
    void passwordReadOnLoadAndRemovedOnSave();
    void everyPasswordOfTheSectionRemoved_data();
    void everyPasswordOfTheSectionRemoved();
    void otherSectionsAndKeysKept();
    void lineBreaksCannotAddLines();
    void longValueComesBackCut();

    void loadDefaults_data();
    void loadDefaults();

    void unwritableTargetLeftWhole_data();
    void unwritableTargetLeftWhole();
    void fullDisk_data();
    void fullDisk();

private:
    // Held by pointer so that init can replace it; destroying the old object removes its folder
    // and the files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSessionFile::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestSessionFile::init()
{
    // Qt Test calls init before each data row too, not just once per test function, so rows can
    // all use the name site.qvr without seeing each other's file.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSessionFile::removeCrLf_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("no break") << QStringLiteral("plain text") << QStringLiteral("plain text");
    QTest::newRow("one pair") << QStringLiteral("a\r\nb") << QStringLiteral("a b");
    // Each pair becomes its own space, and runs are not merged: two pairs give two spaces.
    QTest::newRow("two pairs in a row") << QStringLiteral("a\r\n\r\nb") << QStringLiteral("a  b");
    QTest::newRow("only a pair") << QStringLiteral("\r\n") << QStringLiteral(" ");
    QTest::newRow("pair at the ends") << QStringLiteral("\r\nx\r\n") << QStringLiteral(" x ");
    QTest::newRow("lone CR stays") << QStringLiteral("a\rb") << QStringLiteral("a\rb");
    QTest::newRow("lone LF stays") << QStringLiteral("a\nb") << QStringLiteral("a\nb");
    QTest::newRow("LF CR is no pair") << QStringLiteral("a\n\rb") << QStringLiteral("a\n\rb");
    // The first CR is followed by another CR, not by LF, so it stays, and the pair after it turns
    // into the space.
    QTest::newRow("CR before a pair") << QStringLiteral("a\r\r\nb") << QStringLiteral("a\r b");
    // The pair is taken first and the second LF is left alone, which gives a space followed by LF.
    QTest::newRow("LF after a pair") << QStringLiteral("a\r\n\nb") << QStringLiteral("a \nb");
    QTest::newRow("trailing CR") << QStringLiteral("a\r") << QStringLiteral("a\r");
}

void TestSessionFile::removeCrLf()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(::removeCrLf(input), expected);
}

void TestSessionFile::newSession_data()
{
    QTest::addColumn<QStringList>("countries");
    QTest::addColumn<QString>("expectedCountry");

    // With no list to choose from, the country falls back to a fixed name.
    QTest::newRow("empty list") << QStringList() << QStringLiteral("United States");
    QTest::newRow("filled list") << QStringList {QStringLiteral("Canada"), QStringLiteral("Chile")}
                                 << QStringLiteral("Canada");
    // The first entry is taken even when it is empty. The fixed name is for an empty list, not for
    // an empty entry.
    QTest::newRow("first entry empty")
        << QStringList {QString(), QStringLiteral("Chile")} << QString();
}

void TestSessionFile::newSession()
{
    QFETCH(QStringList, countries);
    QFETCH(QString, expectedCountry);

    // Fields not set here must stay as a default SiteProfile has them, since the comparison covers
    // the whole profile.
    SiteProfile expected;
    expected.URL = QStringLiteral("http://");
    expected.Category = QStringLiteral("Business");
    expected.Country = expectedCountry;
    QCOMPARE(::newSession(countries), expected);
}

void TestSessionFile::savedFileHoldsSixteenKeysInOrder()
{
    const QString path = m_dir->filePath(QStringLiteral("site.qvr"));
    saveSessionFile(path, filledProfile());

    // The file did not exist before, so this is the full output: the section line and sixteen
    // keys, with no Password line. Letter case counts, as in postcode, and <, > and & are written
    // as they are, without escapes. The description must fit on one line, because a line break
    // would end its entry.
    const QByteArray expected = "[Web Site Info]\r\n"
                                "Title=Less <than> & more\r\n"
                                "URL=http://www.example.com/\r\n"
                                "Keyword=tools, hardware\r\n"
                                "Category=Business\r\n"
                                "YourName=Ada Gr\xc3\xbcn\r\n"
                                "Email=ann@example.com\r\n"
                                "Company=Gr\xc3\xbcn & Sons\r\n"
                                "Address=1 High Street\r\n"
                                "City=Springfield\r\n"
                                "postcode=12345\r\n"
                                "State=Somewhere\r\n"
                                "Country=Australia\r\n"
                                "Phone=555 0100\r\n"
                                "Fax=555 0101\r\n"
                                "Description=First line Second line\r\n"
                                "WebType=General Interest\r\n";
    QCOMPARE(Fixtures::readBytes(path), expected);
}

void TestSessionFile::roundTripKeepsEverythingButPassword()
{
    const QString path = m_dir->filePath(QStringLiteral("site.qvr"));
    const SiteProfile saved = filledProfile();
    saveSessionFile(path, saved);

    // Two differences from the saved profile are expected: the description comes back as one line,
    // and the password is empty.
    SiteProfile expected = saved;
    expected.Description = QStringLiteral("First line Second line");
    expected.Password.clear();
    QCOMPARE(loadSessionFile(path), expected);

    // Saving what was loaded changes nothing.
    const QByteArray before = Fixtures::readBytes(path);
    // The first save has already flattened the description and dropped the password, so a second
    // one has nothing left to change and the bytes must match exactly.
    saveSessionFile(path, loadSessionFile(path));
    QCOMPARE(Fixtures::readBytes(path), before);
}

void TestSessionFile::passwordReadOnLoadAndRemovedOnSave()
{
    const QString path = m_dir->filePath(QStringLiteral("site.qvr"));
    QVERIFY(Fixtures::writeBytes(path, "[Web Site Info]\r\nTitle=Mine\r\nPassword=letmein\r\n"));

    const SiteProfile loaded = loadSessionFile(path);
    QCOMPARE(loaded.Password, QStringLiteral("letmein"));
    QCOMPARE(loaded.Title, QStringLiteral("Mine"));

    // The loaded profile still carries the password at this point, so the save itself has to leave
    // it out and also remove the line already in the file.
    saveSessionFile(path, loaded);
    QVERIFY(!Fixtures::readBytes(path).contains("Password"));
    QCOMPARE(loadSessionFile(path).Password, QString());
}

void TestSessionFile::everyPasswordOfTheSectionRemoved_data()
{
    // The file before the save. Its password lines vary in number, letter case, blanks and
    // section.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("kept"); // a password line of another section, which stays

    QTest::newRow("two password lines")
        << QByteArray("[Web Site Info]\r\nPassword=one\r\nTitle=T\r\nPassword=two\r\n")
        << QByteArray();
    // The section name occurs twice, in different letter case, with another section between. Both
    // of its passwords must go while the one under [Other] stays, so clearing by key alone would
    // be wrong.
    QTest::newRow("second section of the name")
        << QByteArray("[Web Site Info]\r\nPassword=one\r\n[Other]\r\nPassword=other\r\n"
                      "[web site info]\r\nPassword=two\r\n")
        << QByteArray("[Other]\r\nPassword=other\r\n");
    // The first section of the name has no password, so stopping there would miss the one below.
    // The blanks inside the brackets and the tab before the equals sign must not hide it.
    QTest::newRow("only in the second section of the name")
        << QByteArray("[Web Site Info]\r\nTitle=T\r\n[ Web Site Info ]\r\n password\t= two \r\n")
        << QByteArray();
    // The last password line has no line end, and it must be found all the same.
    QTest::newRow("other letter case and blanks")
        << QByteArray("[Web Site Info]\r\n  PASSWORD = one\r\nTitle=T\r\n\tpassword=two")
        << QByteArray();
}

void TestSessionFile::everyPasswordOfTheSectionRemoved()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, kept);
    const QString path = m_dir->filePath(QStringLiteral("site.qvr"));
    QVERIFY(Fixtures::writeBytes(path, content));

    QVERIFY(saveSessionFile(path, filledProfile()));
    const QByteArray saved = Fixtures::readBytes(path);
    // Counting in lower case finds a password line however it was spelled. In the [Other] row one
    // occurrence must remain, in the other rows none.
    QCOMPARE(saved.toLower().count("password"), kept.toLower().count("password"));
    // An empty byte array is contained in anything, so this tests something only in the row that
    // keeps a section.
    QVERIFY(saved.contains(kept));
    QCOMPARE(loadSessionFile(path).Password, QString());
    // Nothing is left for a later save or read to bring back.
    QVERIFY(saveSessionFile(path, loadSessionFile(path)));
    QCOMPARE(loadSessionFile(path).Password, QString());
}

void TestSessionFile::otherSectionsAndKeysKept()
{
    // An older Windows-1252 session with a key and a section the program does not write.
    const QString path = m_dir->filePath(QStringLiteral("legacy.qvr"));
    // Saves go to a copy in the temporary folder, so the shared fixture is never changed.
    const QByteArray original =
        Fixtures::readBytes(Fixtures::path(QStringLiteral("profile/legacy-session.qvr")));
    QVERIFY(!original.isEmpty());
    QVERIFY(Fixtures::writeBytes(path, original));

    SiteProfile profile = loadSessionFile(path);
    QCOMPARE(profile.Title, QStringLiteral("Café Corner"));
    QCOMPARE(profile.Company, QStringLiteral("Café Corner Ltd"));
    QCOMPARE(profile.Password, QStringLiteral("s3cret"));
    // Empty on load, so the coffee written below is sure to be new text in the file.
    QCOMPARE(profile.Keyword, QString());

    profile.Keyword = QStringLiteral("coffee");
    saveSessionFile(path, profile);

    const QByteArray saved = Fixtures::readBytes(path);
    QVERIFY(saved.startsWith("; written by an older release\r\n[Web Site Info]\r\n"));
    // The é is still the single byte E9, so a save into an existing Windows-1252 file keeps that
    // encoding instead of turning it into UTF-8.
    QVERIFY(saved.contains("Title=Caf\xe9 Corner\r\n"));
    QVERIFY(saved.contains("Referrer=newsletter\r\n"));
    QVERIFY(saved.contains("Keyword=coffee\r\n"));
    // The literal is split after \xdf because the following "e" is a hex digit and would be read
    // as part of the escape. The [Notes] section has a Title of its own, which must not take the
    // site's title.
    QVERIFY(saved.endsWith("\r\n[Notes]\r\nGr\xf6\xdf"
                           "e=1\r\nTitle=not the site title\r\n"));
    QVERIFY(!saved.contains("Password"));

    QCOMPARE(readProfileString(path, QStringLiteral("Notes"), QStringLiteral("Title")),
             QStringLiteral("not the site title"));
    SiteProfile expected = profile;
    expected.Password.clear();
    QCOMPARE(loadSessionFile(path), expected);
}

void TestSessionFile::lineBreaksCannotAddLines()
{
    // Lone line breaks survive removeCrLf; they must still not start new entries in the file.
    const QString path = m_dir->filePath(QStringLiteral("site.qvr"));
    SiteProfile profile = filledProfile();
    profile.Description = QStringLiteral("one\rtwo\nthree");
    // Written as it stands, this title would put a Password line of its own into the section, and
    // the next load would read it.
    profile.Title = QStringLiteral("title\nPassword=injected");
    saveSessionFile(path, profile);

    const QByteArray saved = Fixtures::readBytes(path);
    // One section line and sixteen keys make 17 line ends. As LF and CR are also counted 17 times
    // each, neither occurs outside a pair.
    QCOMPARE(saved.count("\r\n"), 17);
    QCOMPARE(saved.count('\n'), 17);
    QCOMPARE(saved.count('\r'), 17);

    const SiteProfile loaded = loadSessionFile(path);
    // A lone CR or LF ends up as one space, so the words stay apart.
    QCOMPARE(loaded.Description, QStringLiteral("one two three"));
    QCOMPARE(loaded.Title, QStringLiteral("title Password=injected"));
    QCOMPARE(loaded.Password, QString());
}

void TestSessionFile::longValueComesBackCut()
{
    const QString path = m_dir->filePath(QStringLiteral("site.qvr"));
    SiteProfile profile = filledProfile();
    profile.Title = QString(300, u'x');
    // Each half is below the limit, but the joined line has 301 characters, because the pair
    // becomes one space.
    profile.Description = QString(150, u'a') + QStringLiteral("\r\n") + QString(150, u'b');
    saveSessionFile(path, profile);

    // Stored as it stands, read back cut to the reader's limit.
    QVERIFY(Fixtures::readBytes(path).contains("Title=" + QByteArray(300, 'x') + "\r\n"));
    const SiteProfile loaded = loadSessionFile(path);
    QCOMPARE(loaded.Title, QString(254, u'x'));
    // The cut counts the characters after the line break has become a space: 150 + 1 + 103 = 254.
    QCOMPARE(loaded.Description, QString(150, u'a') + u' ' + QString(103, u'b'));
}

void TestSessionFile::loadDefaults_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("country");

    const QString http = QStringLiteral("http://");
    const QString business = QStringLiteral("Business");

    // A file that cannot be read gives the same defaults as an empty one. Country stays empty
    // here, unlike in newSession, which always picks a country from the list or the fixed name.
    QTest::newRow("missing file") << false << QByteArray() << QString() << http << business
                                  << QString();
    QTest::newRow("empty file") << true << QByteArray() << QString() << http << business
                                << QString();
    QTest::newRow("no URL, Category or Country key")
        << true << QByteArray("[Web Site Info]\r\nTitle=T\r\n") << QStringLiteral("T") << http
        << business << QString();
    // A value of blanks counts as empty, so Category gets its default as if the key were absent.
    QTest::newRow("empty and blank values")
        << true << QByteArray("[Web Site Info]\r\nURL=\r\nCategory=   \r\nCountry=\r\n")
        << QString() << http << business << QString();
    // Section and key names match in any letter case, and the blanks after Chile are dropped.
    QTest::newRow("values given")
        << true
        << QByteArray("[web site info]\r\nurl=ftp://x/\r\nCATEGORY=Arts\r\nCountry=Chile  \r\n")
        << QString() << QStringLiteral("ftp://x/") << QStringLiteral("Arts")
        << QStringLiteral("Chile");
    QTest::newRow("keys in another section only")
        << true << QByteArray("[Other]\r\nTitle=T\r\nURL=http://x/\r\nCountry=Chile\r\n")
        << QString() << http << business << QString();
    QTest::newRow("LF line ends") << true << QByteArray("[Web Site Info]\nTitle=T\nCountry=Peru\n")
                                  << QStringLiteral("T") << http << business
                                  << QStringLiteral("Peru");

    QByteArray binary;
    // As 37 is odd, i * 37 runs through all 256 byte values before it repeats, so the 1024 bytes
    // hold each value four times, NUL and line breaks among them.
    for (int i = 0; i < 1024; ++i)
        binary += char((i * 37) & 0xff);
    QTest::newRow("binary junk") << true << binary << QString() << http << business << QString();
    static const char withNul[] = "[Web Site Info]\r\nTitle=ab\0cd\r\nURL=\0x\r\n";
    // The size is passed because the array holds NUL bytes, where a plain C string would end; the
    // 1 taken off is the closing NUL. Title keeps "ab", while URL starts with a NUL, is therefore
    // empty and gets its default.
    QTest::newRow("value cut at a NUL") << true << QByteArray(withNul, sizeof withNul - 1)
                                        << QStringLiteral("ab") << http << business << QString();
}

void TestSessionFile::loadDefaults()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(QString, title);
    QFETCH(QString, url);
    QFETCH(QString, category);
    QFETCH(QString, country);

    const QString path = m_dir->filePath(QStringLiteral("site.qvr"));
    if (exists)
        QVERIFY(Fixtures::writeBytes(path, content));

    SiteProfile expected;
    expected.Title = title;
    expected.URL = url;
    expected.Category = category;
    expected.Country = country;
    QCOMPARE(loadSessionFile(path), expected);
}

void TestSessionFile::unwritableTargetLeftWhole_data()
{
    // Name of a regular file to create first. When it is empty, a folder is made at the target
    // instead.
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("target");

    // These fail for every user, root included.
    QTest::newRow("parent is a regular file")
        << QStringLiteral("plain") << QStringLiteral("plain/site.qvr");
    QTest::newRow("target is a directory") << QString() << QStringLiteral("folder.qvr");
}

void TestSessionFile::unwritableTargetLeftWhole()
{
    QFETCH(QString, blocker);
    QFETCH(QString, target);

    const QByteArray plain = "not a session\r\n";
    if (!blocker.isEmpty())
        QVERIFY(Fixtures::writeBytes(m_dir->filePath(blocker), plain));
    else
        QVERIFY(QDir(m_dir->path()).mkdir(target));
    // Hidden entries are listed too, so a temporary file with a leading dot left by the failed
    // save would show up in the comparison.
    const QStringList before =
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const QString path = m_dir->filePath(target);
    saveSessionFile(path, filledProfile());

    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             before);
    if (!blocker.isEmpty())
        QCOMPARE(Fixtures::readBytes(m_dir->filePath(blocker)), plain);
    else
        QVERIFY(QFileInfo(path).isDir());
    // Neither target can be read as a file, so loading falls back to the defaults as well.
    SiteProfile empty;
    empty.URL = QStringLiteral("http://");
    empty.Category = QStringLiteral("Business");
    QCOMPARE(loadSessionFile(path), empty);
}

void TestSessionFile::fullDisk_data()
{
    // Largest file size in bytes that the save may reach. 1 << 20 is 1048576, far more than a
    // session with a description of 100 characters needs.
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("descriptionSize");
    QTest::addColumn<bool>("killAtLimit");
    QTest::addColumn<FullDisk::Outcome>("outcome");
    QTest::newRow("room enough") << qint64(1 << 20) << 100 << false
                                 << FullDisk::Outcome::ReportedSuccess;
    // The new file is longer than 64 bytes but small enough to sit in the write buffer, so the
    // error may appear only when the buffer is flushed. A save that checks nothing but its write
    // calls would report success.
    QTest::newRow("full disk, file within the write buffer")
        << qint64(64) << 100 << false << FullDisk::Outcome::ReportedFailure;
    QTest::newRow("full disk, file beyond the write buffer")
        << qint64(64) << 100000 << false << FullDisk::Outcome::ReportedFailure;
    // Here the save gets no chance to report or clean up, so the old file survives only if it is
    // not touched before the new one is complete.
    QTest::newRow("killed part-way") << qint64(64) << 100000 << true << FullDisk::Outcome::Killed;
}

void TestSessionFile::fullDisk()
{
    QFETCH(qint64, limit);
    QFETCH(int, descriptionSize);
    QFETCH(bool, killAtLimit);
    QFETCH(FullDisk::Outcome, outcome);
    const QString folder = m_dir->filePath(QStringLiteral("sessions"));
    // Kept apart from the session's folder, so a copy placed in the system's temporary folder can
    // be told from one beside the session.
    const QString temporary = m_dir->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkdir(folder) && QDir().mkdir(temporary));
    const QString path = folder + QStringLiteral("/site.qvr");
    // These 43 bytes are below the limit of 64, so what exceeds it is the new content and not the
    // old file.
    const QByteArray old = "[Web Site Info]\r\nTitle=Old\r\nPassword=kept\r\n";
    QVERIFY(Fixtures::writeBytes(path, old));
    SiteProfile profile = filledProfile();
    profile.Description = QString(descriptionSize, u'd');

    const auto save = [&] {
        // On Unix, Qt takes its temporary folder from TMPDIR, so temporary files made there end up
        // in the folder checked below.
        qputenv("TMPDIR", QFile::encodeName(temporary));
        return saveSessionFile(path, profile);
    };
    const FullDisk::Outcome got = FullDisk::run(limit, save, killAtLimit);
    if (got == FullDisk::Outcome::Unsupported)
        QSKIP("no file size limit on this system");
    QCOMPARE(got, outcome);
    // No copy of the old file, with its password, anywhere.
    const auto all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    QCOMPARE(QDir(temporary).entryList(all), QStringList());
    // A killed save may leave a partial file beside the session, so the folder is checked only
    // when the save could finish.
    if (!killAtLimit)
        QCOMPARE(QDir(folder).entryList(all), QStringList {QStringLiteral("site.qvr")});
    if (outcome == FullDisk::Outcome::ReportedSuccess) {
        // The description of 100 characters is below the reader's cut, so the password is the one
        // field that comes back different.
        profile.Password.clear();
        QCOMPARE(loadSessionFile(path), profile);
    } else {
        // On failure or kill the old file must match byte for byte, its password line included.
        QCOMPARE(Fixtures::readBytes(path), old);
    }
}

QTEST_GUILESS_MAIN(TestSessionFile)
#include "tst_SessionFile.moc"
