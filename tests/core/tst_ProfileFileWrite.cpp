// Profile-file writes and removals against real files: the one entry changed, every other
// byte kept, and what a read sees afterwards.
#include "ProfileFileKit.h"

#include <QFileInfo>
#include <QTest>

using namespace ProfileFileKit;

// Checks writes and removals by giving a file known bytes, making one writeProfileString call, and
// comparing the whole file and a later read with the expected result. The tables in write_data and
// remove_data hold most cases, and write and remove run them; the smaller tests cover missing
// files and calls made in sequence. Reads go through a cache, so write reads before the change,
// after it, and again once the cache is cleared. The expected bytes also fix how the writer picks
// line ends and the text encoding.
class tst_ProfileFileWrite : public QObject
{
    Q_OBJECT

private:
    Files m_files;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_files.dir.isValid()); }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("reads");

        // Names match without regard to letter case, and the file keeps its own spelling "Key".
        // Blanks before the value stay, but those after it go with the old value: "  Key =  old  "
        // becomes "  Key =  new".
        QTest::newRow("replace keeps every other byte")
            << QByteArray("; top\r\n\r\n[S]\r\n  Key =  old  \r\n;c=1\r\nz=1\r\n\r\n") << "s"
            << "KEY"
            << "new" << QByteArray("; top\r\n\r\n[S]\r\n  Key =  new\r\n;c=1\r\nz=1\r\n\r\n")
            << "new";
        // Of three entries named k, only the first one in the first matching section changes. That
        // is also the one a read returns.
        QTest::newRow("replace in the first section, first entry")
            << QByteArray("[a]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\n") << "A"
            << "k"
            << "9" << QByteArray("[a]\r\nk=9\r\nk=2\r\n[a]\r\nk=3\r\n") << "9";
        // Replacing a value does not add the line end that the file lacked.
        QTest::newRow("replace in a last line without line end")
            << QByteArray("[a]\r\nk=1") << "a"
            << "k"
            << "22" << QByteArray("[a]\r\nk=22") << "22";
        QTest::newRow("replace keeps LF line ends") << QByteArray("[a]\nk=1\nz=2\n") << "a"
                                                    << "k"
                                                    << "3" << QByteArray("[a]\nk=3\nz=2\n") << "3";
        // A lone CR ends a line too; otherwise the whole file would be one line and z would not be
        // found.
        QTest::newRow("replace keeps lone CR line ends")
            << QByteArray("[a]\rk=1\rz=2\r") << "a"
            << "z"
            << "3" << QByteArray("[a]\rk=1\rz=3\r") << "3";
        // The new line goes right below x=1, the last entry, and not below the comment and blank
        // line that close the section.
        QTest::newRow("new key after the last entry")
            << QByteArray("[a]\r\nx=1\r\n; end of a\r\n\r\n[b]\r\ny=2\r\n") << "a"
            << "z"
            << "3" << QByteArray("[a]\r\nx=1\r\nz=3\r\n; end of a\r\n\r\n[b]\r\ny=2\r\n") << "3";
        QTest::newRow("new key in an empty section")
            << QByteArray("[a]\r\n[b]\r\n") << "a"
            << "k"
            << "v" << QByteArray("[a]\r\nk=v\r\n[b]\r\n") << "v";
        // The unfinished line has to be ended first, or the result would be "x=1k=v". The new line
        // then gets its own line end.
        QTest::newRow("new key after a last line without line end")
            << QByteArray("[a]\r\nx=1") << "a"
            << "k"
            << "v" << QByteArray("[a]\r\nx=1\r\nk=v\r\n") << "v";
        QTest::newRow("new key after a section line without line end")
            << QByteArray("[a]") << "a"
            << "k"
            << "v" << QByteArray("[a]\r\nk=v\r\n") << "v";
        // The search stops at the first section of that name, so k=2 under [A] does not count as a
        // match. The new entry lands in the first section and the second stays as it is.
        QTest::newRow("new key in the first of two sections of a name")
            << QByteArray("[a]\r\nx=1\r\n[A]\r\nk=2\r\n") << "a"
            << "k"
            << "3" << QByteArray("[a]\r\nx=1\r\nk=3\r\n[A]\r\nk=2\r\n") << "3";
        // k=0 belongs to no section, so it is neither changed nor taken as a match.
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
        // Added lines end in CRLF even here, while the existing LF lines are left alone. The file
        // then holds both kinds.
        QTest::newRow("new section in an LF file")
            << QByteArray("[a]\nx=1\n") << "b"
            << "k"
            << "v" << QByteArray("[a]\nx=1\n[b]\r\nk=v\r\n") << "v";
        QTest::newRow("empty file") << QByteArray() << "s"
                                    << "k"
                                    << "v" << QByteArray("[s]\r\nk=v\r\n") << "v";
        // An empty value is still a write: the line stays as "k=". Removal is a separate call,
        // covered in emptyValueThenRemove.
        QTest::newRow("empty value keeps the entry") << QByteArray("[s]\r\nk=old\r\n") << "s"
                                                     << "k"
                                                     << "" << QByteArray("[s]\r\nk=\r\n") << "";
        // Each CR and each LF turns into one space, so the CRLF after "a" leaves two spaces and
        // the single breaks leave one.
        QTest::newRow("line breaks in the value become spaces")
            << QByteArray("[s]\r\nk=old\r\n") << "s"
            << "k"
            << "a\r\nb\rc\nd" << QByteArray("[s]\r\nk=a  b c d\r\n") << "a  b c d";
        // Written as it stands, the part after the break would become a section line [t] and split
        // the file's section.
        QTest::newRow("line breaks in a new key's value")
            << QByteArray("[s]\r\n") << "s"
            << "k"
            << "x\r\n[t]" << QByteArray("[s]\r\nk=x  [t]\r\n") << "x  [t]";
        // The reader strips the pair of single quotes that the writer leaves in the file, so the
        // value read back is shorter than the one written.
        QTest::newRow("value is written without quoting")
            << QByteArray("[s]\r\n") << "s"
            << "k"
            << "'q'" << QByteArray("[s]\r\nk='q'\r\n") << "q";
        // The value is the same as before, yet the file still changes: the blank after "v" is
        // dropped and the LF stays.
        QTest::newRow("rewriting a value drops its trailing blanks")
            << QByteArray("[s]\nk = v \n") << "s"
            << "k"
            << "v" << QByteArray("[s]\nk = v\n") << "v";
        // Letter case is ignored outside ASCII too, so NÄME finds näme. The ä takes two bytes, so
        // the value starts 8 bytes into its line but only 7 characters in; mixing up the two
        // counts would cut in the wrong place.
        QTest::newRow("UTF-8 text before the value")
            << QByteArray("[s]\r\nn\xC3\xA4me = alt\r\n") << "S" << u"NÄME"_qs << u"neü"_qs
            << QByteArray("[s]\r\nn\xC3\xA4me = ne\xC3\xBC\r\n") << u"neü"_qs;
        // The mark is not part of the first line, so [s] is still found, and the mark stays in
        // front after the edit.
        QTest::newRow("byte-order mark kept")
            << QByteArray("\xEF\xBB\xBF[s]\r\nk=1\r\n") << "s"
            << "k"
            << "2" << QByteArray("\xEF\xBB\xBF[s]\r\nk=2\r\n") << "2";
        // A U+FEFF inside the file is a character of its line, as the reader sees it.
        QTest::newRow("key starting with U+FEFF")
            << QByteArray("[s]\r\n\xEF\xBB\xBFk=1\r\n") << "s" << u"\uFEFFk"_qs << "2"
            << QByteArray("[s]\r\n\xEF\xBB\xBFk=2\r\n") << "2";
        // Only one mark is skipped. The second makes the first line start with U+FEFF, so it is no
        // section line, and a new [s] is added at the end.
        QTest::newRow("second byte-order mark is part of the first line")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[s]\r\nk=1\r\n") << "s"
            << "k"
            << "2" << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[s]\r\nk=1\r\n[s]\r\nk=2\r\n") << "2";
        // A lone E9 byte is not valid UTF-8, so the file is taken as Windows-1252. Both é (E9) and
        // € (80) exist there, so the encoding can stay.
        QTest::newRow("Windows-1252 file stays Windows-1252")
            << QByteArray("[s]\r\nk=caf\xE9\r\n") << "s"
            << "j" << u"né €"_qs << QByteArray("[s]\r\nk=caf\xE9\r\nj=n\xE9 \x80\r\n")
            << u"né €"_qs;
        // Windows-1252 has no 中, so the whole file is converted, and the old é changes from E9 to
        // C3 A9 along with the new text.
        QTest::newRow("Windows-1252 file becomes UTF-8 for other text")
            << QByteArray("[s]\r\nk=caf\xE9\r\n") << "s"
            << "j" << u"中"_qs << QByteArray("[s]\r\nk=caf\xC3\xA9\r\nj=\xE4\xB8\xAD\r\n")
            << u"中"_qs;
        // In Windows-1252, C3 A9 reads as "Ã©". The E9 under j is the only byte that rules out
        // UTF-8; once it is gone, k would read as "é". Converting the file to UTF-8 keeps the
        // meaning of k, at the cost of changing its bytes.
        QTest::newRow("Windows-1252 file that would read as UTF-8 after the edit")
            << QByteArray("[s]\r\nk=\xC3\xA9\r\nj=\xE9\r\n") << "s"
            << "j"
            << "1" << QByteArray("[s]\r\nk=\xC3\x83\xC2\xA9\r\nj=1\r\n") << "1";
        // The editor finds what the reader finds.
        QTest::newRow("blanks around the section and key asked for")
            << QByteArray("[s]\r\nk=1\r\n") << " s\t"
            << "\x0Bk "
            << "2" << QByteArray("[s]\r\nk=2\r\n") << "2";
        // The first line names the section "a]b", so asking for "a" skips it and changes the entry
        // in the second section.
        QTest::newRow("section name runs to its last bracket")
            << QByteArray("[a]b]\r\nk=1\r\n[a]\r\nk=2\r\n") << "a"
            << "k"
            << "3" << QByteArray("[a]b]\r\nk=1\r\n[a]\r\nk=3\r\n") << "3";
        // These control characters count as blanks around names and values. Those before the old
        // value stay, and the one after it is dropped, just as with spaces.
        QTest::newRow("VT, FF and 0x1A around the old value")
            << QByteArray("[s]\r\n\x0Ck\x1A=\x1A\x0Bold\x0B\r\n") << "s"
            << "k"
            << "new" << QByteArray("[s]\r\n\x0Ck\x1A=\x1A\x0Bnew\r\n") << "new";
        QTest::newRow("new entry and section without the blanks asked with")
            << QByteArray("[s]\r\n") << " t "
            << " k\t"
            << "v" << QByteArray("[s]\r\n[t]\r\nk=v\r\n") << "v";
        // The content holds zero bytes, and a QByteArray made from a plain C string would end at
        // the first one. Here the bytes helper takes the literal instead.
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
        const QString path = m_files.fileWith(before);
        readProfileString(path, section, key); // fills the cache with the old state
        writeProfileString(path, section, key, value);
        QCOMPARE(Fixtures::readBytes(path), after);
        // The cache was filled before the write, so this read fails if the old state is still
        // being served.
        QCOMPARE(readProfileString(path, section, key), reads);
        // With the cache cleared, the next read has to start from the file, which shows that both
        // ways give the same value.
        clearProfileCache();
        QCOMPARE(readProfileString(path, section, key), reads);
    }

    void writeCreatesFile()
    {
        const QString path = m_files.newPath();
        writeProfileString(path, QStringLiteral("Web Site Info"), QStringLiteral("Title"),
                           QStringLiteral("T"));
        QCOMPARE(Fixtures::readBytes(path), QByteArray("[Web Site Info]\r\nTitle=T\r\n"));
    }

    void writeTwice()
    {
        const QString path = m_files.fileWith("[s]\r\na=1\r\n");
        writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("first"));
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")),
                 QStringLiteral("first"));
        // The other letter case has to find the entry that the first write added. The key keeps
        // its first spelling "k", and no second line appears.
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

        // The whole line goes, including the blanks around the key and value and its line end.
        QTest::newRow("entry in the middle")
            << QByteArray("[s]\r\na=1\r\n Password = x \r\nb=2\r\n") << "S"
            << "password" << QByteArray("[s]\r\na=1\r\nb=2\r\n") << "";
        QTest::newRow("only entry keeps the section line")
            << QByteArray("[s]\r\nk=1\r\n[t]\r\n") << "s"
            << "k" << QByteArray("[s]\r\n[t]\r\n") << "";
        QTest::newRow("key starting with U+FEFF")
            << QByteArray("[s]\r\na=1\r\n\xEF\xBB\xBFk=1\r\n") << "s" << u"\uFEFFk"_qs
            << QByteArray("[s]\r\na=1\r\n") << "";
        // The line before keeps its own line end, so the file now ends in one although it did not
        // before.
        QTest::newRow("last line without line end") << QByteArray("[s]\r\na=1\r\nk=1") << "s"
                                                    << "k" << QByteArray("[s]\r\na=1\r\n") << "";
        // Removing the first k uncovers the next one, so the read afterwards gives "2" and not an
        // empty string.
        QTest::newRow("first entry of the first section only")
            << QByteArray("[s]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\n") << "s"
            << "k" << QByteArray("[s]\r\nk=2\r\n[s]\r\nk=3\r\n") << "2";
        QTest::newRow("LF file") << QByteArray("[s]\nk=1\nb=2\n") << "s"
                                 << "k" << QByteArray("[s]\nb=2\n") << "";
        // With nothing to remove, the bytes must stay exactly the same.
        QTest::newRow("missing entry") << QByteArray("[s]\r\na=1\r\n") << "s"
                                       << "k" << QByteArray("[s]\r\na=1\r\n") << "";
        QTest::newRow("missing section") << QByteArray("[s]\r\nk=1\r\n") << "t"
                                         << "k" << QByteArray("[s]\r\nk=1\r\n") << "";
        QTest::newRow("entry before any section") << QByteArray("k=1\r\n[s]\r\n") << "s"
                                                  << "k" << QByteArray("k=1\r\n[s]\r\n") << "";
        // Removing j takes away the only byte that is not valid UTF-8, so k has to be converted as
        // in the matching write row.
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
        const QString path = m_files.fileWith(before);
        // This read notes a neighbouring entry and fills the cache before the removal. In rows
        // without an entry "a" it is empty, and must stay empty.
        const QString other = readProfileString(path, QStringLiteral("s"), QStringLiteral("a"));
        writeProfileString(path, section, key);
        QCOMPARE(Fixtures::readBytes(path), after);
        QCOMPARE(readProfileString(path, section, key), reads);
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("a")), other);
    }

    void removeWithoutFile()
    {
        const QString path = m_files.newPath();
        writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"));
        // A removal must not create a file just to leave it empty.
        QVERIFY(!QFileInfo::exists(path));
    }

    void emptyValueThenRemove()
    {
        const QString path = m_files.fileWith("[s]\r\nk=v\r\n");
        // A null QString passed as the value still writes an empty entry. Only leaving the
        // argument out removes it.
        writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"), QString());
        QCOMPARE(Fixtures::readBytes(path), QByteArray("[s]\r\nk=\r\n"));
        writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"));
        QCOMPARE(Fixtures::readBytes(path), QByteArray("[s]\r\n"));
        // A read gives an empty string for "k=" and for a missing k alike, so the byte checks
        // above are what tell the two states apart.
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")), QString());
    }
};

QTEST_GUILESS_MAIN(tst_ProfileFileWrite)
#include "tst_ProfileFileWrite.moc"
