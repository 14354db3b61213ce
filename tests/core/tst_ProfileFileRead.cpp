// Profile-file reads against real files: how lines, sections, keys and values are found and
// cut, in every line end, text encoding and blank the files come with.
#include "ProfileFileKit.h"
#include "core/TextTools.h"

#include <QTest>

using namespace ProfileFileKit;

// Feeds tables of file contents to readProfileString and checks the string that comes back, with a
// smaller table for cutAtNul alone. Qt Test runs initTestCase first, then runs read and cutAtNul
// once per row of the matching _data slot, and QFETCH picks up the row's columns by name. For each
// read row the bytes are written out through m_files and looked up three times, the last time
// after the profile cache is cleared. Paths that hold no readable file have their own slot,
// without a table.
class tst_ProfileFileRead : public QObject
{
    Q_OBJECT

private:
    Files m_files;

private Q_SLOTS:
    // A failure here makes Qt Test skip the other slots, so a missing directory is not reported as
    // a long list of wrong reads.
    void initTestCase() { QVERIFY(m_files.dir.isValid()); }

    void cutAtNul_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no NUL") << QStringLiteral("abc def") << QStringLiteral("abc def");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("first is NUL") << QString(QChar(0)) + QStringLiteral("abc") << QString();
        // With two NULs the first one decides: "ab", NUL, "c", NUL gives "ab", not "ab", NUL, "c".
        // The text is joined from pieces because a QString stores its length and can hold a NUL.
        QTest::newRow("NUL inside")
            << u"ab"_qs + QChar(0) + QStringLiteral("c") + QChar(0) << QStringLiteral("ab");
        QTest::newRow("NUL last") << u"abc"_qs + QChar(0) << QStringLiteral("abc");
    }

    void cutAtNul()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The leading :: is required: inside the class the plain name finds this slot, which takes
        // no arguments and hides the free function.
        QCOMPARE(::cutAtNul(text), expected);
    }

    void read_data()
    {
        // Each row must stream its values in this column order and with these types. Qt Test turns
        // a plain string literal into a QString, which suits the last three columns, but the
        // content has to be an explicit QByteArray.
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
        // A missing key, a missing section and an empty value all compare equal to the empty
        // string, so these rows do not tell them apart.
        QTest::newRow("missing key") << basic << "Web Site Info"
                                     << "Email"
                                     << "";
        QTest::newRow("missing section") << basic << "Other"
                                         << "Title"
                                         << "";
        // Only the outer blanks go; the one inside "va lue" stays.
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
        QTest::newRow("first section wins")
            << QByteArray("[s]\r\na=1\r\n[t]\r\nb=9\r\n[S]\r\na=2\r\nb=3\r\n") << "s"
            << "a"
            << "1";
        // Sections of the same name are not merged: b stands only in the second one, so it is not
        // found.
        QTest::newRow("later duplicate section is not searched")
            << QByteArray("[s]\r\na=1\r\n[S]\r\nb=3\r\n") << "s"
            << "b"
            << "";
        QTest::newRow("first entry wins") << QByteArray("[s]\r\nk=first\r\nK=second\r\n") << "s"
                                          << "k"
                                          << "first";
        // The line is split at its first equals sign, and later ones belong to the value.
        QTest::newRow("equals sign in value") << QByteArray("[s]\r\nk=a=b\r\n") << "s"
                                              << "k"
                                              << "a=b";
        // The blank after the opening quote survives but the one before the closing quote does
        // not, so the end of the value is trimmed again once the quotes are gone.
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
        // A single quote character is both first and last in the value, yet it is no pair; at
        // least two characters are needed before any are dropped.
        QTest::newRow("lone quote") << QByteArray("[s]\r\nk=\"\r\n") << "s"
                                    << "k"
                                    << "\"";
        QTest::newRow("empty quotes") << QByteArray("[s]\r\nk=''\r\n") << "s"
                                      << "k"
                                      << "";
        QTest::newRow("quote inside") << QByteArray("[s]\r\nk=it's\r\n") << "s"
                                      << "k"
                                      << "it's";
        QTest::newRow("300 characters")
            << QByteArray("[s]\r\nk=" + QByteArray(300, 'x') + "\r\n") << "s"
            << "k" << QString(254, u'x');
        // Exactly at the limit nothing is lost, while the 300 characters of the row above shrink
        // to 254.
        QTest::newRow("254 characters")
            << QByteArray("[s]\r\nk=" + QByteArray(254, 'y') + "\r\n") << "s"
            << "k" << QString(254, u'y');
        // The first 254 characters are 250 letters and 4 spaces. Trimming must follow the cut, or
        // those 4 spaces would stay at the end.
        QTest::newRow("spaces at the cut removed")
            << QByteArray("[s]\r\nk=" + QByteArray(250, 'a') + QByteArray(10, ' ') + "b\r\n") << "s"
            << "k" << QString(250, u'a');
        // The four bytes F0 9F 98 80 are one character that takes two UTF-16 units, at positions
        // 254 and 255. Cutting at 254 would leave half a surrogate pair, so the whole character
        // goes and 253 letters remain.
        QTest::newRow("cut keeps no half character")
            << QByteArray("[s]\r\nk=" + QByteArray(253, 'a') + "\xF0\x9F\x98\x80z\r\n") << "s"
            << "k" << QString(253, u'a');
        // Literals with a NUL inside go through bytes(), since a QByteArray made from a plain char
        // pointer ends at the first NUL.
        QTest::newRow("NUL inside value") << bytes("[s]\r\nk=ab\0cd\r\n") << "s"
                                          << "k"
                                          << "ab";
        // The cut at the NUL leaves "ab" and two spaces, which must still be trimmed afterwards.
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
        // The CR before the last CR LF ends the y line, so an empty line follows it. That line
        // must not close section b, and z=3 needs no line end to count.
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
        // The bare k is not an entry, so it does not count as the first k and hide the real one.
        QTest::newRow("line without equals sign") << QByteArray("[s]\r\nk\r\nk=1\r\n") << "s"
                                                  << "k"
                                                  << "1";
        QTest::newRow("comment lines kept apart")
            << QByteArray("; k=c\r\n[s]\r\n; note\r\nk=1\r\n") << "s"
            << "k"
            << "1";
        // E9 followed by a space is not valid UTF-8, so these bytes have to be read as
        // Windows-1252. The next row holds valid UTF-8 and must give one é, not two characters.
        QTest::newRow("Windows-1252") << QByteArray("[s]\r\nk=caf\xE9 \x80 \x9F\r\n") << "s"
                                      << "k" << u"café € Ÿ"_qs;
        QTest::newRow("UTF-8") << QByteArray("[s]\r\nk=caf\xC3\xA9\r\n") << "s"
                               << "k" << u"café"_qs;
        // The section literal is split because "be" are hex digits and would otherwise be taken
        // into the \x9C escape. Letter case is ignored beyond ASCII too: Ü matches ü and Ä matches
        // ä.
        QTest::newRow("UTF-8 key, other case") << QByteArray("[\xC3\x9C"
                                                             "ber]\r\n\xC3\x84rger=1\r\n")
                                               << u"üBER"_qs << u"ärger"_qs << "1";
        // If the mark stayed in the text, the first line would not begin with its bracket and the
        // section would be missed.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[s]\r\nk=v\r\n") << "s"
                                         << "k"
                                         << "v";
        QTest::newRow("binary junk around a section")
            << bytes("\x01\xFF\x00\x7F]]=[[\r\x00\n[s]\r\nk=v\r\n\xFE\x00[\xC3") << "s"
            << "k"
            << "v";
        // Unlike a value, a section name is not shortened at a NUL, so this section does not
        // answer to "s".
        QTest::newRow("NUL in section line") << bytes("[s\0t]\r\nk=v\r\n") << "s"
                                             << "k"
                                             << "";
        // The whole key has to match: "Ke" is neither "key", which comes first, nor "KEY2".
        QTest::newRow("key of another length in ASCII letters")
            << QByteArray("[s]\r\nkey=1\r\nke=2\r\nKEY2=3\r\n") << "s"
            << "Ke"
            << "2";
        QTest::newRow("empty key") << QByteArray("[s]\r\n=v\r\nk=w\r\n") << "s"
                                   << ""
                                   << "v";
        // The names passed in are trimmed like those in the file, line ends and control blanks
        // included.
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
        QTest::newRow("VT, FF and 0x1A are blanks")
            << QByteArray("\x0C[\x1A s \x0B]\x1A\r\n\x0B\x0Ck\x1A=\x1A\x0C v\x0B\x1A\t\x0C\r\n")
            << "s"
            << "k"
            << "v";
        QTest::newRow("other control characters are no blanks")
            << QByteArray("[s]\r\n\x1Bk=\x01v\x7F\r\n") << "s"
            << "\x1Bk"
            << "\x01v\x7F";
        // An empty section name means a section written as [], not the lines above the first
        // section; k=top is passed over.
        QTest::newRow("keys above the first section are in no section")
            << QByteArray("k=top\r\n[]\r\nk=in\r\n") << ""
            << "k"
            << "in";

        // A long section is looked up through a table of its keys: the same rules hold.
        QByteArray longBody;
        // Gives key0=v0 up to key399=v399.
        for (int i = 0; i < 400; ++i)
            longBody += "key" + QByteArray::number(i) + "=v" + QByteArray::number(i) + "\r\n";
        const QByteArray longSection = "[big]\r\n" + longBody + "[next]\r\nlast=n\r\n";
        const QByteArray twice = longSection + "[BIG]\r\nkey0=later\r\nnew=later\r\n";
        QTest::newRow("long section, last key") << longSection << "big"
                                                << "KEY399"
                                                << "v399";
        // longBody has a key7=v7 of its own further down, so a table that let later entries
        // overwrite earlier ones would return "v7".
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
        // big2 must not be confused with big, which stands earlier in the file, and the table has
        // to match Ä and ä as one letter.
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
        const QString path = m_files.fileWith(content);
        QCOMPARE(readProfileString(path, section, key), expected);
        // The second read comes from the cache and must agree.
        QCOMPARE(readProfileString(path, section, key), expected);
        // Emptying the cache forces a fresh lookup, so an answer that depended on what the first
        // two reads left behind would show up here.
        clearProfileCache();
        QCOMPARE(readProfileString(path, section, key), expected);
    }

    void readWithoutFile()
    {
        QCOMPARE(readProfileString(m_files.newPath(), QStringLiteral("s"), QStringLiteral("k")),
                 QString());
        // A directory exists at its path but cannot be read as a file; the result is an empty
        // string, as for a path with nothing there.
        QCOMPARE(readProfileString(m_files.dir.path(), QStringLiteral("s"), QStringLiteral("k")),
                 QString());
        QCOMPARE(readProfileString(QString(), QStringLiteral("s"), QStringLiteral("k")), QString());
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(tst_ProfileFileRead)
#include "tst_ProfileFileRead.moc"
