/*
 * Checks readProfileString and writeProfileString against real files, together with the
 * ProfileCache that stands between the reader and the disk. The table-driven read, write and
 * remove tests follow one path: fileWith() stores the given bytes under a new name, the call under
 * test runs, and the result is compared as what a later read returns and, after an edit, as raw
 * file content. The shared cache takes its time from a clock built on m_clockAhead, which init()
 * sets back before each row and letFileSettle() moves on, so a test can age a file without
 * waiting.
 */
#include "Fixtures.h"
#include "FullDisk.h"
#include "core/ProfileCache.h"
#include "core/ProfileFile.h"
#include "core/TextTools.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

namespace {

// Byte literals that may hold NUL bytes.
template <std::size_t N> QByteArray bytes(const char (&text)[N])
{
    // N counts the NUL that ends a literal, so it is left out: bytes("ab\0cd") has N = 6 and
    // yields 5 bytes. A plain QByteArray(text) would stop at the first NUL and lose the rest.
    return QByteArray(text, N - 1);
}

qint64 systemNowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

// Profile-file reads and writes against real files.
class tst_ProfileFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Counts up for the whole run and is not set back in init(), as names would then repeat while
    // the cache may still know them. fullDisk() draws its folder names from the same counter.
    int m_serial = 0;
    qint64 m_clockAhead = 0; // how far the read cache's clock runs ahead of the system's

    // Moves the cache's clock on until the files written so far count as settled.
    void letFileSettle() { m_clockAhead += qint64(5000000000); }

    // A fresh file name per call: the read cache never sees two tests under one name.
    QString newPath() { return m_dir.filePath(QStringLiteral("p%1.ini").arg(++m_serial)); }

    QString fileWith(const QByteArray &content)
    {
        const QString path = newPath();
        // QVERIFY cannot be used here because it leaves the function by a plain return, which a
        // function with a result does not allow. qFatal ends the program, so no test goes on with
        // a missing fixture.
        if (!Fixtures::writeBytes(path, content))
            qFatal("cannot write a fixture");
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // The lambda reads m_clockAhead each time the cache asks for the time, so a later
        // letFileSettle() takes effect without setting the clock again. It refers to this object
        // and must not stay in the shared cache once the object is gone; cleanupTestCase() takes
        // it out.
        profileCache().setClock([this] { return systemNowNs() + m_clockAhead; });
    }

    void init() { m_clockAhead = 0; }

    void cleanupTestCase() { profileCache().setClock({}); }

    void cutAtNul_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no NUL") << QStringLiteral("abc def") << QStringLiteral("abc def");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("first is NUL") << QString(QChar(0)) + QStringLiteral("abc") << QString();
        QTest::newRow("NUL inside")
            << u"ab"_qs + QChar(0) + QStringLiteral("c") + QChar(0) << QStringLiteral("ab");
        QTest::newRow("NUL last") << u"abc"_qs + QChar(0) << QStringLiteral("abc");
    }

    void cutAtNul()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The leading :: picks the free function; without it the name would mean this test method,
        // which takes no argument.
        QCOMPARE(::cutAtNul(text), expected);
    }

    void read_data()
    {
        // Each row gives the file's bytes, the section and key asked for and the value expected. A
        // missing section or key is expected as an empty string, the same result as for an entry
        // without a value, so a caller cannot tell these apart by the result.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        const QByteArray basic = "[Web Site Info]\r\nTitle=My site\r\nURL=http://x.test/\r\n";
        QTest::newRow("plain") << basic << "Web Site Info"
                               << "URL"
                               << "http://x.test/";
        QTest::newRow("other letter case") << basic << "WEB site INFO"
                                           << "title"
                                           << "My site";
        QTest::newRow("missing key") << basic << "Web Site Info"
                                     << "Email"
                                     << "";
        QTest::newRow("missing section") << basic << "Other"
                                         << "Title"
                                         << "";
        QTest::newRow("blanks around key and value")
            << QByteArray("[s]\r\n  \tkey \t=  \t va lue \t \r\n") << "s"
            << "key"
            << "va lue";
        QTest::newRow("blanks around section name") << QByteArray("  [  s  ]  \r\nk=v\r\n") << "s"
                                                    << "k"
                                                    << "v";
        QTest::newRow("empty value") << QByteArray("[s]\r\nk=\r\n") << "s"
                                     << "k"
                                     << "";
        QTest::newRow("blank value") << QByteArray("[s]\r\nk=   \r\n") << "s"
                                     << "k"
                                     << "";
        // Names compare without regard to case, so [S] is a second section named s. Just the first
        // one counts: a is 1, not 2, and in the next row b is not found although the second
        // section has it.
        QTest::newRow("first section wins")
            << QByteArray("[s]\r\na=1\r\n[t]\r\nb=9\r\n[S]\r\na=2\r\nb=3\r\n") << "s"
            << "a"
            << "1";
        QTest::newRow("later duplicate section is not searched")
            << QByteArray("[s]\r\na=1\r\n[S]\r\nb=3\r\n") << "s"
            << "b"
            << "";
        QTest::newRow("first entry wins") << QByteArray("[s]\r\nk=first\r\nK=second\r\n") << "s"
                                          << "k"
                                          << "first";
        QTest::newRow("equals sign in value") << QByteArray("[s]\r\nk=a=b\r\n") << "s"
                                              << "k"
                                              << "a=b";
        // Dropping the quotes comes before the last trim at the end: between the quotes stands ' a
        // b ', whose leading blank survives while the trailing one goes.
        QTest::newRow("double quotes") << QByteArray("[s]\r\nk=\" a b \"\r\n") << "s"
                                       << "k"
                                       << " a b";
        QTest::newRow("single quotes") << QByteArray("[s]\r\nk='ab'\r\n") << "s"
                                       << "k"
                                       << "ab";
        QTest::newRow("only one pair dropped") << QByteArray("[s]\r\nk=\"\"ab\"\"\r\n") << "s"
                                               << "k"
                                               << "\"ab\"";
        QTest::newRow("quotes not matching") << QByteArray("[s]\r\nk=\"ab'\r\n") << "s"
                                             << "k"
                                             << "\"ab'";
        QTest::newRow("lone quote") << QByteArray("[s]\r\nk=\"\r\n") << "s"
                                    << "k"
                                    << "\"";
        QTest::newRow("empty quotes") << QByteArray("[s]\r\nk=''\r\n") << "s"
                                      << "k"
                                      << "";
        QTest::newRow("quote inside") << QByteArray("[s]\r\nk=it's\r\n") << "s"
                                      << "k"
                                      << "it's";
        // A value is limited to 254 UTF-16 units: of 300 characters the first 254 are returned,
        // and the next row shows that exactly 254 pass uncut.
        QTest::newRow("300 characters")
            << QByteArray("[s]\r\nk=" + QByteArray(300, 'x') + "\r\n") << "s"
            << "k" << QString(254, u'x');
        QTest::newRow("254 characters")
            << QByteArray("[s]\r\nk=" + QByteArray(254, 'y') + "\r\n") << "s"
            << "k" << QString(254, u'y');
        // The cut comes before the trimming. The value has 250 + 10 + 1 = 261 characters; the
        // first 254 are 250 letters and 4 spaces, and those spaces are then dropped, which leaves
        // 250.
        QTest::newRow("spaces at the cut removed")
            << QByteArray("[s]\r\nk=" + QByteArray(250, 'a') + QByteArray(10, ' ') + "b\r\n") << "s"
            << "k" << QString(250, u'a');
        // The four bytes F0 9F 98 80 are one character of two UTF-16 units, at positions 253 and
        // 254 counted from 0. A cut after 254 units would keep its first half alone, so the whole
        // character goes and 253 letters remain.
        QTest::newRow("cut keeps no half character")
            << QByteArray("[s]\r\nk=" + QByteArray(253, 'a') + "\xF0\x9F\x98\x80z\r\n") << "s"
            << "k" << QString(253, u'a');
        QTest::newRow("NUL inside value") << bytes("[s]\r\nk=ab\0cd\r\n") << "s"
                                          << "k"
                                          << "ab";
        QTest::newRow("NUL then spaces") << bytes("[s]\r\nk=ab  \0cd\r\n") << "s"
                                         << "k"
                                         << "ab";
        QTest::newRow("NUL first") << bytes("[s]\r\nk=\0cd\r\n") << "s"
                                   << "k"
                                   << "";
        QTest::newRow("LF lines") << QByteArray("[a]\nx=1\n[b]\nx=2\n") << "b"
                                  << "x"
                                  << "2";
        QTest::newRow("lone CR lines") << QByteArray("[a]\rx=1\r[b]\rx=2\r") << "b"
                                       << "x"
                                       << "2";
        QTest::newRow("mixed line ends") << QByteArray("[a]\r\nx=1\r[b]\ny=2\r\r\nz=3") << "b"
                                         << "z"
                                         << "3";
        QTest::newRow("no line end at all") << QByteArray("[a]") << "a"
                                            << "x"
                                            << "";
        QTest::newRow("last line without line end") << QByteArray("[a]\r\nx=1") << "a"
                                                    << "x"
                                                    << "1";
        QTest::newRow("entries before any section") << QByteArray("k=top\r\n[s]\r\nj=1\r\n") << ""
                                                    << "k"
                                                    << "";
        QTest::newRow("line without equals sign") << QByteArray("[s]\r\nk\r\nk=1\r\n") << "s"
                                                  << "k"
                                                  << "1";
        QTest::newRow("comment lines kept apart")
            << QByteArray("; k=c\r\n[s]\r\n; note\r\nk=1\r\n") << "s"
            << "k"
            << "1";
        // The byte E9 followed by a space is not valid UTF-8, so the file is read as Windows-1252,
        // where E9, 80 and 9F are é, € and Ÿ. The choice covers the whole file, as the write tests
        // with mixed bytes show.
        QTest::newRow("Windows-1252") << QByteArray("[s]\r\nk=caf\xE9 \x80 \x9F\r\n") << "s"
                                      << "k" << u"café € Ÿ"_qs;
        QTest::newRow("UTF-8") << QByteArray("[s]\r\nk=caf\xC3\xA9\r\n") << "s"
                               << "k" << u"café"_qs;
        // The literal is split after \x9C because b and e are hexadecimal digits and would be
        // taken into the escape. Case is ignored beyond ASCII too: Ü matches ü and Ä matches ä.
        QTest::newRow("UTF-8 key, other case") << QByteArray("[\xC3\x9C"
                                                             "ber]\r\n\xC3\x84rger=1\r\n")
                                               << u"üBER"_qs << u"ärger"_qs << "1";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[s]\r\nk=v\r\n") << "s"
                                         << "k"
                                         << "v";
        QTest::newRow("binary junk around a section")
            << bytes("\x01\xFF\x00\x7F]]=[[\r\x00\n[s]\r\nk=v\r\n\xFE\x00[\xC3") << "s"
            << "k"
            << "v";
        QTest::newRow("NUL in section line") << bytes("[s\0t]\r\nk=v\r\n") << "s"
                                             << "k"
                                             << "";
        QTest::newRow("key of another length in ASCII letters")
            << QByteArray("[s]\r\nkey=1\r\nke=2\r\nKEY2=3\r\n") << "s"
            << "Ke"
            << "2";
        QTest::newRow("empty key") << QByteArray("[s]\r\n=v\r\nk=w\r\n") << "s"
                                   << ""
                                   << "v";
        QTest::newRow("blanks around the section and key asked for")
            << QByteArray("[s t]\r\nk=v\r\n") << " \ts t\r\n"
            << "\x0Bk\x1A "
            << "v";
        QTest::newRow("section name runs to its last bracket")
            << QByteArray("[a]b]\r\nk=v\r\n") << "a]b"
            << "k"
            << "v";
        QTest::newRow("section name up to its first bracket is another")
            << QByteArray("[a]b]\r\nk=v\r\n") << "a"
            << "k"
            << "";
        QTest::newRow("text after the last bracket") << QByteArray("[a] ; note\r\nk=v\r\n") << "a"
                                                     << "k"
                                                     << "v";
        // The blanks here are space, tab, VT, FF and 0x1A, and they are dropped around the section
        // line, the name, the key and the value. The next row is the counterpart: 0x01, 0x1B and
        // 0x7F belong to the text and are kept.
        QTest::newRow("VT, FF and 0x1A are blanks")
            << QByteArray("\x0C[\x1A s \x0B]\x1A\r\n\x0B\x0Ck\x1A=\x1A\x0C v\x0B\x1A\t\x0C\r\n")
            << "s"
            << "k"
            << "v";
        QTest::newRow("other control characters are no blanks")
            << QByteArray("[s]\r\n\x1Bk=\x01v\x7F\r\n") << "s"
            << "\x1Bk"
            << "\x01v\x7F";
        QTest::newRow("keys above the first section are in no section")
            << QByteArray("k=top\r\n[]\r\nk=in\r\n") << ""
            << "k"
            << "in";

        // A long section is looked up through a table of its keys: the same rules hold.
        QByteArray longBody;
        for (int i = 0; i < 400; ++i)
            longBody += "key" + QByteArray::number(i) + "=v" + QByteArray::number(i) + "\r\n";
        // [next] follows so that its key last can show where the table ends: a key beyond the
        // section must not get in. The second [BIG] added below tests the same for a later section
        // of equal name.
        const QByteArray longSection = "[big]\r\n" + longBody + "[next]\r\nlast=n\r\n";
        const QByteArray twice = longSection + "[BIG]\r\nkey0=later\r\nnew=later\r\n";
        QTest::newRow("long section, last key") << longSection << "big"
                                                << "KEY399"
                                                << "v399";
        QTest::newRow("long section, first entry wins")
            << "[big]\r\nkey7=first\r\n" + longBody << "Big"
            << "key7"
            << "first";
        QTest::newRow("long section ends at the next section") << longSection << "big"
                                                               << "last"
                                                               << "";
        QTest::newRow("long section, later duplicate ignored") << twice << "big"
                                                               << "new"
                                                               << "";
        QTest::newRow("long section, UTF-8 key")
            << longSection + "[big2]\r\n" + longBody + "\xC3\x84rger=1\r\n"
            << "BIG2" << u"äRGER"_qs << "1";
    }

    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString path = fileWith(content);
        QCOMPARE(readProfileString(path, section, key), expected);
        // The second read comes from the cache and must agree.
        QCOMPARE(readProfileString(path, section, key), expected);
        // Empties the cache, so the third read has to parse the file anew and shows that the
        // answer does not depend on what was read before.
        clearProfileCache();
        QCOMPARE(readProfileString(path, section, key), expected);
    }

    void readWithoutFile()
    {
        QCOMPARE(readProfileString(newPath(), QStringLiteral("s"), QStringLiteral("k")), QString());
        QCOMPARE(readProfileString(m_dir.path(), QStringLiteral("s"), QStringLiteral("k")),
                 QString());
        QCOMPARE(readProfileString(QString(), QStringLiteral("s"), QStringLiteral("k")), QString());
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("reads");

        // Everything up to the old value stays, the key's spelling and the two spaces after the
        // equals sign included. The replaced stretch runs from the value to the line end, so the
        // two spaces behind old go with it.
        QTest::newRow("replace keeps every other byte")
            << QByteArray("; top\r\n\r\n[S]\r\n  Key =  old  \r\n;c=1\r\nz=1\r\n\r\n") << "s"
            << "KEY"
            << "new" << QByteArray("; top\r\n\r\n[S]\r\n  Key =  new\r\n;c=1\r\nz=1\r\n\r\n")
            << "new";
        QTest::newRow("replace in the first section, first entry")
            << QByteArray("[a]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\n") << "A"
            << "k"
            << "9" << QByteArray("[a]\r\nk=9\r\nk=2\r\n[a]\r\nk=3\r\n") << "9";
        // A replaced value gets no line end if the line had none. Adding a line differs: rows
        // below first close the open line with CR LF, or the new entry would run into x=1.
        QTest::newRow("replace in a last line without line end")
            << QByteArray("[a]\r\nk=1") << "a"
            << "k"
            << "22" << QByteArray("[a]\r\nk=22") << "22";
        QTest::newRow("replace keeps LF line ends") << QByteArray("[a]\nk=1\nz=2\n") << "a"
                                                    << "k"
                                                    << "3" << QByteArray("[a]\nk=3\nz=2\n") << "3";
        QTest::newRow("replace keeps lone CR line ends")
            << QByteArray("[a]\rk=1\rz=2\r") << "a"
            << "z"
            << "3" << QByteArray("[a]\rk=1\rz=3\r") << "3";
        // The new entry goes directly behind the last entry of its section, ahead of trailing
        // comments and empty lines, so the comment that closes the section stays at its end.
        QTest::newRow("new key after the last entry")
            << QByteArray("[a]\r\nx=1\r\n; end of a\r\n\r\n[b]\r\ny=2\r\n") << "a"
            << "z"
            << "3" << QByteArray("[a]\r\nx=1\r\nz=3\r\n; end of a\r\n\r\n[b]\r\ny=2\r\n") << "3";
        QTest::newRow("new key in an empty section")
            << QByteArray("[a]\r\n[b]\r\n") << "a"
            << "k"
            << "v" << QByteArray("[a]\r\nk=v\r\n[b]\r\n") << "v";
        QTest::newRow("new key after a last line without line end")
            << QByteArray("[a]\r\nx=1") << "a"
            << "k"
            << "v" << QByteArray("[a]\r\nx=1\r\nk=v\r\n") << "v";
        QTest::newRow("new key after a section line without line end")
            << QByteArray("[a]") << "a"
            << "k"
            << "v" << QByteArray("[a]\r\nk=v\r\n") << "v";
        // The second [A] already has k, but reads stop at the first section, so a change there
        // would not be seen. The entry is therefore added to the first.
        QTest::newRow("new key in the first of two sections of a name")
            << QByteArray("[a]\r\nx=1\r\n[A]\r\nk=2\r\n") << "a"
            << "k"
            << "3" << QByteArray("[a]\r\nx=1\r\nk=3\r\n[A]\r\nk=2\r\n") << "3";
        QTest::newRow("entries before any section are not the section's")
            << QByteArray("k=0\r\n[a]\r\n") << "a"
            << "k"
            << "1" << QByteArray("k=0\r\n[a]\r\nk=1\r\n") << "1";
        QTest::newRow("new section at the end")
            << QByteArray("[a]\r\nx=1\r\n") << "b"
            << "k"
            << "v" << QByteArray("[a]\r\nx=1\r\n[b]\r\nk=v\r\n") << "v";
        QTest::newRow("new section after a last line without line end")
            << QByteArray("[a]\r\nx=1") << "b"
            << "k"
            << "v" << QByteArray("[a]\r\nx=1\r\n[b]\r\nk=v\r\n") << "v";
        QTest::newRow("new section in an LF file")
            << QByteArray("[a]\nx=1\n") << "b"
            << "k"
            << "v" << QByteArray("[a]\nx=1\n[b]\r\nk=v\r\n") << "v";
        QTest::newRow("empty file") << QByteArray() << "s"
                                    << "k"
                                    << "v" << QByteArray("[s]\r\nk=v\r\n") << "v";
        QTest::newRow("empty value keeps the entry") << QByteArray("[s]\r\nk=old\r\n") << "s"
                                                     << "k"
                                                     << "" << QByteArray("[s]\r\nk=\r\n") << "";
        // Each CR and each LF becomes one space, so CR LF gives two: a, CR LF, b, CR, c, LF, d is
        // stored as a, two spaces, b c d.
        QTest::newRow("line breaks in the value become spaces")
            << QByteArray("[s]\r\nk=old\r\n") << "s"
            << "k"
            << "a\r\nb\rc\nd" << QByteArray("[s]\r\nk=a  b c d\r\n") << "a  b c d";
        // Without this replacement the text after the line break would stand on a line of its own
        // and open a section t.
        QTest::newRow("line breaks in a new key's value")
            << QByteArray("[s]\r\n") << "s"
            << "k"
            << "x\r\n[t]" << QByteArray("[s]\r\nk=x  [t]\r\n") << "x  [t]";
        QTest::newRow("value is written without quoting")
            << QByteArray("[s]\r\n") << "s"
            << "k"
            << "'q'" << QByteArray("[s]\r\nk='q'\r\n") << "q";
        QTest::newRow("rewriting a value drops its trailing blanks")
            << QByteArray("[s]\nk = v \n") << "s"
            << "k"
            << "v" << QByteArray("[s]\nk = v\n") << "v";
        // ä takes two bytes in UTF-8 but one place in the decoded text, so the value starts at a
        // byte offset one higher than its character offset. A splice at the character offset would
        // damage the line.
        QTest::newRow("UTF-8 text before the value")
            << QByteArray("[s]\r\nn\xC3\xA4me = alt\r\n") << "S" << u"NÄME"_qs << u"neü"_qs
            << QByteArray("[s]\r\nn\xC3\xA4me = ne\xC3\xBC\r\n") << u"neü"_qs;
        QTest::newRow("byte-order mark kept")
            << QByteArray("\xEF\xBB\xBF[s]\r\nk=1\r\n") << "s"
            << "k"
            << "2" << QByteArray("\xEF\xBB\xBF[s]\r\nk=2\r\n") << "2";
        // A U+FEFF inside the file is a character of its line, as the reader sees it.
        QTest::newRow("key starting with U+FEFF")
            << QByteArray("[s]\r\n\xEF\xBB\xBFk=1\r\n") << "s" << u"\uFEFFk"_qs << "2"
            << QByteArray("[s]\r\n\xEF\xBB\xBFk=2\r\n") << "2";
        // Just the first mark is taken off. The second leaves U+FEFF in front of the bracket, so
        // the first line opens no section, k=1 belongs to none, and the write adds a new [s] at
        // the end.
        QTest::newRow("second byte-order mark is part of the first line")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[s]\r\nk=1\r\n") << "s"
            << "k"
            << "2" << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[s]\r\nk=1\r\n[s]\r\nk=2\r\n") << "2";
        QTest::newRow("Windows-1252 file stays Windows-1252")
            << QByteArray("[s]\r\nk=caf\xE9\r\n") << "s"
            << "j" << u"né €"_qs << QByteArray("[s]\r\nk=caf\xE9\r\nj=n\xE9 \x80\r\n")
            << u"né €"_qs;
        // 中 has no Windows-1252 code, so the whole file is converted: the old é turns from E9 into
        // C3 A9. Adding UTF-8 bytes for the new text alone would leave a file in two encodings.
        QTest::newRow("Windows-1252 file becomes UTF-8 for other text")
            << QByteArray("[s]\r\nk=caf\xE9\r\n") << "s"
            << "j" << u"中"_qs << QByteArray("[s]\r\nk=caf\xC3\xA9\r\nj=\xE4\xB8\xAD\r\n")
            << u"中"_qs;
        // The lone E9 is what makes the file Windows-1252, so C3 A9 there means Ã©. Once E9 is
        // replaced by 1, the remaining bytes would be valid UTF-8 and k would read as é.
        // Converting the file keeps the text: Ã becomes C3 83 and © becomes C2 A9.
        QTest::newRow("Windows-1252 file that would read as UTF-8 after the edit")
            << QByteArray("[s]\r\nk=\xC3\xA9\r\nj=\xE9\r\n") << "s"
            << "j"
            << "1" << QByteArray("[s]\r\nk=\xC3\x83\xC2\xA9\r\nj=1\r\n") << "1";
        // The editor finds what the reader finds.
        QTest::newRow("blanks around the section and key asked for")
            << QByteArray("[s]\r\nk=1\r\n") << " s\t"
            << "\x0Bk "
            << "2" << QByteArray("[s]\r\nk=2\r\n") << "2";
        QTest::newRow("section name runs to its last bracket")
            << QByteArray("[a]b]\r\nk=1\r\n[a]\r\nk=2\r\n") << "a"
            << "k"
            << "3" << QByteArray("[a]b]\r\nk=1\r\n[a]\r\nk=3\r\n") << "3";
        QTest::newRow("VT, FF and 0x1A around the old value")
            << QByteArray("[s]\r\n\x0Ck\x1A=\x1A\x0Bold\x0B\r\n") << "s"
            << "k"
            << "new" << QByteArray("[s]\r\n\x0Ck\x1A=\x1A\x0Bnew\r\n") << "new";
        QTest::newRow("new entry and section without the blanks asked with")
            << QByteArray("[s]\r\n") << " t "
            << " k\t"
            << "v" << QByteArray("[s]\r\n[t]\r\nk=v\r\n") << "v";
        QTest::newRow("binary junk is kept")
            << bytes("\x00\xFF\r\r\n[s]\r\nk=\x01\x02\r\n\xFE\x00") << "s"
            << "k"
            << "v" << bytes("\x00\xFF\r\r\n[s]\r\nk=v\r\n\xFE\x00") << "v";
    }

    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        QFETCH(QString, reads);
        const QString path = fileWith(before);
        readProfileString(path, section, key); // fills the cache with the old state
        writeProfileString(path, section, key, value);
        QCOMPARE(Fixtures::readBytes(path), after);
        // Reads through a cache that knew the old content, so a stale entry would fail here; after
        // the clearing below, the same value must come from the file on disk.
        QCOMPARE(readProfileString(path, section, key), reads);
        clearProfileCache();
        QCOMPARE(readProfileString(path, section, key), reads);
    }

    void writeCreatesFile()
    {
        const QString path = newPath();
        writeProfileString(path, QStringLiteral("Web Site Info"), QStringLiteral("Title"),
                           QStringLiteral("T"));
        QCOMPARE(Fixtures::readBytes(path), QByteArray("[Web Site Info]\r\nTitle=T\r\n"));
    }

    void writeTwice()
    {
        const QString path = fileWith("[s]\r\na=1\r\n");
        writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("first"));
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")),
                 QStringLiteral("first"));
        writeProfileString(path, QStringLiteral("S"), QStringLiteral("K"),
                           QStringLiteral("second"));
        QCOMPARE(Fixtures::readBytes(path), QByteArray("[s]\r\na=1\r\nk=second\r\n"));
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")),
                 QStringLiteral("second"));
    }

    void remove_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("reads");

        QTest::newRow("entry in the middle")
            << QByteArray("[s]\r\na=1\r\n Password = x \r\nb=2\r\n") << "S"
            << "password" << QByteArray("[s]\r\na=1\r\nb=2\r\n") << "";
        QTest::newRow("only entry keeps the section line")
            << QByteArray("[s]\r\nk=1\r\n[t]\r\n") << "s"
            << "k" << QByteArray("[s]\r\n[t]\r\n") << "";
        QTest::newRow("key starting with U+FEFF")
            << QByteArray("[s]\r\na=1\r\n\xEF\xBB\xBFk=1\r\n") << "s" << u"\uFEFFk"_qs
            << QByteArray("[s]\r\na=1\r\n") << "";
        QTest::newRow("last line without line end") << QByteArray("[s]\r\na=1\r\nk=1") << "s"
                                                    << "k" << QByteArray("[s]\r\na=1\r\n") << "";
        // Removing takes out one entry, so a duplicate behind it comes to light: after k=1 is gone
        // the read gives 2.
        QTest::newRow("first entry of the first section only")
            << QByteArray("[s]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\n") << "s"
            << "k" << QByteArray("[s]\r\nk=2\r\n[s]\r\nk=3\r\n") << "2";
        QTest::newRow("LF file") << QByteArray("[s]\nk=1\nb=2\n") << "s"
                                 << "k" << QByteArray("[s]\nb=2\n") << "";
        QTest::newRow("missing entry") << QByteArray("[s]\r\na=1\r\n") << "s"
                                       << "k" << QByteArray("[s]\r\na=1\r\n") << "";
        QTest::newRow("missing section") << QByteArray("[s]\r\nk=1\r\n") << "t"
                                         << "k" << QByteArray("[s]\r\nk=1\r\n") << "";
        QTest::newRow("entry before any section") << QByteArray("k=1\r\n[s]\r\n") << "s"
                                                  << "k" << QByteArray("k=1\r\n[s]\r\n") << "";
        QTest::newRow("Windows-1252 file that would read as UTF-8 after the removal")
            << QByteArray("[s]\r\nk=\xC3\xA9\r\nj=\xE9\r\n") << "s"
            << "j" << QByteArray("[s]\r\nk=\xC3\x83\xC2\xA9\r\n") << "";
    }

    void remove()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        QFETCH(QString, reads);
        const QString path = fileWith(before);
        // Entry a of section s is not the target in any row, so its value, empty where a row lacks
        // it, must be the same before and after.
        const QString other = readProfileString(path, QStringLiteral("s"), QStringLiteral("a"));
        writeProfileString(path, section, key);
        QCOMPARE(Fixtures::readBytes(path), after);
        QCOMPARE(readProfileString(path, section, key), reads);
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("a")), other);
    }

    void removeWithoutFile()
    {
        const QString path = newPath();
        writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"));
        QVERIFY(!QFileInfo::exists(path));
    }

    void emptyValueThenRemove()
    {
        const QString path = fileWith("[s]\r\nk=v\r\n");
        // Even a null QString counts as a value when it is passed: the entry stays with nothing
        // behind the equals sign. The call below omits the argument and so removes the line.
        writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"), QString());
        QCOMPARE(Fixtures::readBytes(path), QByteArray("[s]\r\nk=\r\n"));
        writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"));
        QCOMPARE(Fixtures::readBytes(path), QByteArray("[s]\r\n"));
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")), QString());
    }

    void writeUnderRegularFile()
    {
        // A regular file stands where path needs a folder, so child.ini cannot be created. Neither
        // writing nor removing may replace the parent to make room for it.
        const QString parent = fileWith("[s]\r\nk=v\r\n");
        const QString path = parent + QStringLiteral("/child.ini");
        writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
        writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")), QString());
        QCOMPARE(Fixtures::readBytes(parent), QByteArray("[s]\r\nk=v\r\n"));
    }

    void writeToDirectory()
    {
        const QString path = m_dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(path));
        writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")), QString());
    }

    void fullDisk_data()
    {
        // The old file has 5 + 7 + 7 + 2006 = 2025 bytes, and even with the entry removed 2018 are
        // left. A limit of 1024 is therefore too small for each rewrite tried with it, while 1 <<
        // 20 leaves plenty of room.
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("valueSize"); // -1 removes the entry
        QTest::addColumn<FullDisk::Outcome>("outcome");
        QTest::newRow("room enough") << qint64(1 << 20) << 10 << FullDisk::Outcome::ReportedSuccess;
        QTest::newRow("full disk, file within the write buffer")
            << qint64(1024) << 10 << FullDisk::Outcome::ReportedFailure;
        // With 10 characters the new file has 2032 bytes, with 100000 it has 102022. The smaller
        // one may wait in a buffer until it is flushed, the larger one is partly written before
        // that, so the failure can surface at two different points and must be reported from both.
        QTest::newRow("full disk, file beyond the write buffer")
            << qint64(1024) << 100000 << FullDisk::Outcome::ReportedFailure;
        QTest::newRow("full disk, removal")
            << qint64(1024) << -1 << FullDisk::Outcome::ReportedFailure;
    }

    void fullDisk()
    {
        QFETCH(qint64, limit);
        QFETCH(int, valueSize);
        QFETCH(FullDisk::Outcome, outcome);
        const QString folder = m_dir.filePath(QStringLiteral("full%1").arg(++m_serial));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/p.ini");
        const QByteArray old = "[s]\r\nk=old\r\n[pad]\r\npad=" + QByteArray(2000, 'p') + "\r\n";
        QVERIFY(Fixtures::writeBytes(path, old));
        const QString value(qMax(valueSize, 0), u'v');
        const auto section = QStringLiteral("s");
        const auto key = QStringLiteral("k");

        // Both calls return whether they succeeded, and run() turns that into an outcome, so the
        // test compares what was reported with what the disk then holds.
        const FullDisk::Outcome got = FullDisk::run(limit, [&] {
            return valueSize < 0 ? writeProfileString(path, section, key)
                                 : writeProfileString(path, section, key, value);
        });
        if (got == FullDisk::Outcome::Unsupported)
            QSKIP("no file size limit on this system");
        QCOMPARE(got, outcome);
        // Hidden files are listed too, since a temporary file left by a failed write may have a
        // name starting with a dot. p.ini must be alone in either outcome.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList {QStringLiteral("p.ini")});
        if (outcome == FullDisk::Outcome::ReportedSuccess) {
            QCOMPARE(readProfileString(path, section, key), value);
        } else {
            QCOMPARE(Fixtures::readBytes(path), old);
            QCOMPARE(readProfileString(path, section, key), QStringLiteral("old"));
        }
    }

    // The cache must notice every way another writer can change the file.
    void changedBehindOurBack_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("replaced by rename, same size") << 0;
        QTest::newRow("rewritten in place, same size") << 1;
        QTest::newRow("rewritten in place, times put back") << 2;
        QTest::newRow("touched to a new time") << 3;
        QTest::newRow("removed") << 4;
        QTest::newRow("removed and created again") << 5;
    }

    void changedBehindOurBack()
    {
        QFETCH(int, how);
        // Both contents have 13 bytes, so the file size gives no hint of the change.
        const QByteArray before("[s]\r\nk=aaaa\r\n");
        const QByteArray after("[s]\r\nk=bbbb\r\n");
        const QString path = fileWith(before);
        // Makes the file old enough to be trusted. The two reads below can then be served from one
        // parse, which is the state in which an unnoticed change would return the old value.
        letFileSettle();
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")),
                 QStringLiteral("aaaa"));
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")),
                 QStringLiteral("aaaa"));
        const QDateTime modified = QFileInfo(path).lastModified();
        QString expected = QStringLiteral("bbbb");
        switch (how) {
        case 0: {
            // QSaveFile writes a temporary file and renames it over path at commit, so the name
            // leads to a different file from then on.
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(after);
            QVERIFY(file.commit());
            break;
        }
        case 1:
            QVERIFY(Fixtures::writeBytes(path, after));
            break;
        case 2: {
            QVERIFY(Fixtures::writeBytes(path, after));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Puts the modification time back to its old value. On Unix the change time still
            // moves on, and setFileTime cannot put that back, so with equal size it is what gives
            // the rewrite away.
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
            break;
        }
        case 3: {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Moves the time an hour back with the content untouched. The cache may parse again,
            // but must return aaaa; a check for newer times alone would miss such a step back.
            QVERIFY(file.setFileTime(modified.addSecs(-3600), QFileDevice::FileModificationTime));
            expected = QStringLiteral("aaaa");
            break;
        }
        case 4:
            QVERIFY(QFile::remove(path));
            expected = QString();
            break;
        case 5:
            QVERIFY(QFile::remove(path));
            QVERIFY(Fixtures::writeBytes(path, after));
            break;
        }
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")), expected);
        // Once more after the new state has settled.
        letFileSettle();
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")), expected);
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")), expected);
    }

    // The tick rule: a file's status is trusted once the file is older than its clock's tick.
    void settled_data()
    {
        QTest::addColumn<qint64>("modifiedAgoMs");
        QTest::addColumn<qint64>("changedAgoMs");
        QTest::addColumn<bool>("wholeSeconds");
        QTest::addColumn<bool>("settled");
        // The first two rows put the limit for fine-grained times between 40 and 60 ms of age; the
        // two after them show that both times must be past it, as one of 5000 ms does not make up
        // for one of 40.
        QTest::newRow("fine times, within the tick") << qint64(40) << qint64(40) << false << false;
        QTest::newRow("fine times, past the tick") << qint64(60) << qint64(60) << false << true;
        QTest::newRow("fine times, changed within the tick")
            << qint64(5000) << qint64(40) << false << false;
        QTest::newRow("fine times, modified within the tick")
            << qint64(40) << qint64(5000) << false << false;
        // Where times are kept in whole seconds, an age of 1000 ms is too little and 3000 ms is
        // enough: a second write could fall into the same second and leave the time unchanged.
        QTest::newRow("whole seconds, within two seconds")
            << qint64(1000) << qint64(1000) << true << false;
        QTest::newRow("whole seconds, past two seconds")
            << qint64(3000) << qint64(3000) << true << true;
    }

    void settled()
    {
        QFETCH(qint64, modifiedAgoMs);
        QFETCH(qint64, changedAgoMs);
        QFETCH(bool, wholeSeconds);
        QFETCH(bool, settled);
        // Some time in 2026 at a whole second, plus a fraction when the file system keeps one.
        const qint64 second = qint64(1781000000) * 1000000000;
        // isSettled is not told how fine the times are and gets just the three values. With the
        // fraction added, now minus 40 ms ends in 83456789 ns; without it, each time is a multiple
        // of 1000000000 ns, as on a file system that keeps seconds.
        const qint64 now = second + qint64(10000) * 1000000 + (wholeSeconds ? 0 : 123456789);
        const qint64 ms = 1000000;
        QCOMPARE(ProfileCache::isSettled(now - modifiedAgoMs * ms, now - changedAgoMs * ms, now),
                 settled);
    }

    // A cache of its own whose clock stands still: a file read within its tick is parsed again
    // on every read; once the tick has passed, one parse serves until the file changes.
    void cacheTrustsSettledFilesOnly()
    {
        const QString path = fileWith("[s]\r\nk=aaaa\r\n");
        const QFileInfo info(path);
        const qint64 written = info.lastModified().toMSecsSinceEpoch() * 1000000;
        qint64 now = written;
        // now is captured by reference, so each assignment below moves the cache's clock; nothing
        // else does.
        ProfileCache cache([&now] { return now; });
        const auto first = cache.file(path);
        QVERIFY(first);
        // Comparing the returned objects shows whether a parse took place: a different one means
        // the file was read again, the same one further down means the cached result was used.
        QVERIFY(cache.file(path) != first);

        now = written + qint64(10) * 1000000000;
        const auto settled = cache.file(path);
        QCOMPARE(cache.file(path), settled);
        QCOMPARE(settled->read(u"s", u"k"), QStringLiteral("aaaa"));

        // Same size, and the clock still stands ten seconds past the first write, so the status of
        // the file itself has to reveal the change.
        QVERIFY(Fixtures::writeBytes(path, "[s]\r\nk=bbbb\r\n"));
        const auto changed = cache.file(path);
        QVERIFY(changed != settled);
        QCOMPARE(changed->read(u"s", u"k"), QStringLiteral("bbbb"));
        QVERIFY(QFile::remove(path));
        QVERIFY(!cache.file(path));
    }

    void quickSuccessionOfSameSizeFiles()
    {
        // Fast writers reuse inodes and land in one tick of the file clock.
        const QString path = newPath();
        // i % 10 keeps the value to one digit, so all 200 files have 10 bytes and each differs
        // from the one before. The clock is not moved ahead, as each file is meant to be read
        // while still too fresh to be trusted.
        for (int i = 0; i < 200; ++i) {
            const QString value = QStringLiteral("%1").arg(i % 10);
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[s]\r\nk=" + value.toLatin1() + "\r\n");
            QVERIFY(file.commit());
            QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")), value);
        }
    }

    void ourWritesAreSeen()
    {
        const QString path = fileWith("[s]\r\nk=0\r\n");
        // From here on the cache's clock runs five seconds ahead, so each file counts as settled
        // right after it is written. The reads therefore depend on the write being noticed, not on
        // the file being too fresh.
        letFileSettle();
        for (int i = 1; i <= 20; ++i) {
            QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")),
                     QString::number(i - 1));
            writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"), QString::number(i));
        }
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")),
                 QStringLiteral("20"));
    }

    void binaryJunk_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 7u, 42u, 1234u})
            QTest::addRow("seed %u", seed) << seed;
    }

    void binaryJunk()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        QByteArray junk(64 * 1024, Qt::Uninitialized);
        for (char &c : junk) {
            // Enough line ends, brackets and equals signs to form lines, sections and entries.
            const quint32 r = random.bounded(24u);
            // Each of the five special bytes has a chance of 1 in 24, plus a little from the
            // random bytes, so a line ends roughly every dozen bytes.
            c = r == 0   ? '\r'
                : r == 1 ? '\n'
                : r == 2 ? '['
                : r == 3 ? ']'
                : r == 4 ? '='
                         : char(random.bounded(256u));
        }
        const QString path = fileWith(junk);
        for (int i = 0; i < 20; ++i)
            QVERIFY(
                readProfileString(path, QString(QChar(u'a' + i)), QString(QChar(u'b' + i))).size()
                <= kProfileValueLimit);
        writeProfileString(path, QStringLiteral("Junk"), QStringLiteral("Key"),
                           QStringLiteral("value"));
        QCOMPARE(readProfileString(path, QStringLiteral("junk"), QStringLiteral("key")),
                 QStringLiteral("value"));
        const QByteArray written = Fixtures::readBytes(path);
        QVERIFY(written.startsWith(junk.left(1024)));
        writeProfileString(path, QStringLiteral("Junk"), QStringLiteral("Key"));
        QCOMPARE(readProfileString(path, QStringLiteral("junk"), QStringLiteral("key")), QString());
    }

    void largeFile()
    {
        // 50 MB of entries; the interesting ones sit at both ends.
        QByteArray content = "[first]\r\nk=start\r\n";
        // These 47 bytes are repeated over a million times, each a section with the same name, so
        // the search for [last] passes them all.
        const QByteArray filler = "[filler]\r\nsome key=some value that takes room\r\n";
        // The last round overshoots by fewer than 47 bytes and the closing lines add 13, so 100
        // spare bytes avoid a reallocation of the whole buffer.
        content.reserve(50 * 1024 * 1024 + 100);
        while (content.size() < 50 * 1024 * 1024)
            content += filler;
        content += "[last]\r\nk=end";
        const QString path = fileWith(content);
        QCOMPARE(readProfileString(path, QStringLiteral("last"), QStringLiteral("k")),
                 QStringLiteral("end"));
        QCOMPARE(readProfileString(path, QStringLiteral("first"), QStringLiteral("k")),
                 QStringLiteral("start"));
        writeProfileString(path, QStringLiteral("first"), QStringLiteral("k"),
                           QStringLiteral("begin"));
        const QByteArray written = Fixtures::readBytes(path);
        QCOMPARE(written.size(), content.size());
        QVERIFY(written.startsWith("[first]\r\nk=begin\r\n"));
        // Skips the 9 bytes of the [first] line and the 9 of the k line; everything behind them
        // must be identical.
        QVERIFY(written.sliced(18) == content.sliced(18));
        QCOMPARE(readProfileString(path, QStringLiteral("first"), QStringLiteral("k")),
                 QStringLiteral("begin"));
        QCOMPARE(readProfileString(path, QStringLiteral("last"), QStringLiteral("k")),
                 QStringLiteral("end"));
        QVERIFY(QFile::remove(path));
        clearProfileCache();
    }
};

QTEST_GUILESS_MAIN(tst_ProfileFile)
#include "tst_ProfileFile.moc"
