// Profile files where writing cannot work or the content is hostile: a path under a regular
// file or naming a folder, a full disk, binary junk, a very large file.
#include "FullDisk.h"
#include "ProfileFileKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

using namespace ProfileFileKit;

// Runs writeProfileString and readProfileString against paths that cannot be written and content
// that is hard to parse, then compares the bytes left on disk with what a read returns. A write
// call with a value sets the entry, while the same call without one removes it. fullDisk and
// binaryJunk take their rows from the matching _data methods; the other tests hold their input
// inline. They share the temporary folder and the serial counter in m_files, so initTestCase has
// to find that folder valid before anything else runs.
class tst_ProfileFileTrouble : public QObject
{
    Q_OBJECT

private:
    Files m_files;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_files.dir.isValid()); }

    void writeUnderRegularFile()
    {
        const QString parent = m_files.fileWith("[s]\r\nk=v\r\n");
        // The parent of this path is a regular file, so the path can never come to exist. Both the
        // write and the removal have to give up without a trace.
        const QString path = parent + QStringLiteral("/child.ini");
        writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
        writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")), QString());
        // The parent must survive byte for byte; a writer that replaced it to make room for a
        // folder would fail here.
        QCOMPARE(Fixtures::readBytes(parent), QByteArray("[s]\r\nk=v\r\n"));
    }

    void writeToDirectory()
    {
        const QString path = m_files.dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(path));
        writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
        QVERIFY(QFileInfo(path).isDir());
        // QString() compares equal to any empty string, so this asks for no text and does not tell
        // null from empty.
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")), QString());
    }

    void fullDisk_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("valueSize"); // -1 removes the entry
        QTest::addColumn<FullDisk::Outcome>("outcome");
        QTest::newRow("room enough") << qint64(1 << 20) << 10 << FullDisk::Outcome::ReportedSuccess;
        // The old file has 2025 bytes, and a value of 10 characters in place of "old" makes 2032,
        // well over the limit of 1024. Content this small can sit in a buffer, so the error may
        // show only when it is flushed.
        QTest::newRow("full disk, file within the write buffer")
            << qint64(1024) << 10 << FullDisk::Outcome::ReportedFailure;
        QTest::newRow("full disk, file beyond the write buffer")
            << qint64(1024) << 100000 << FullDisk::Outcome::ReportedFailure;
        // Removing "k=old" and its line end takes 7 bytes off 2025. The remaining 2018 still
        // exceed 1024, so a removal has to fail as well.
        QTest::newRow("full disk, removal")
            << qint64(1024) << -1 << FullDisk::Outcome::ReportedFailure;
    }

    void fullDisk()
    {
        QFETCH(qint64, limit);
        QFETCH(int, valueSize);
        QFETCH(FullDisk::Outcome, outcome);
        // A fresh folder for each row lets the listing further down expect exactly one file.
        const QString folder = m_files.dir.filePath(QStringLiteral("full%1").arg(++m_files.serial));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/p.ini");
        const QByteArray old = "[s]\r\nk=old\r\n[pad]\r\npad=" + QByteArray(2000, 'p') + "\r\n";
        QVERIFY(Fixtures::writeBytes(path, old));
        // The removal row passes -1, which becomes a length of 0; the value is then not used.
        const QString value(qMax(valueSize, 0), u'v');
        const auto section = QStringLiteral("s");
        const auto key = QStringLiteral("k");

        // The lambda returns the writer's own result, so the outcome reflects what the writer
        // reported, not just what reached the disk.
        const FullDisk::Outcome got = FullDisk::run(limit, [&] {
            return valueSize < 0 ? writeProfileString(path, section, key)
                                 : writeProfileString(path, section, key, value);
        });
        if (got == FullDisk::Outcome::Unsupported)
            QSKIP("no file size limit on this system");
        QCOMPARE(got, outcome);
        // Hidden files are listed too, so a temporary file left behind by a failed or finished
        // write would show up.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList {QStringLiteral("p.ini")});
        if (outcome == FullDisk::Outcome::ReportedSuccess) {
            QCOMPARE(readProfileString(path, section, key), value);
        } else {
            // A failed write must leave the old content whole. Truncating the file first and then
            // running out of room would break this.
            QCOMPARE(Fixtures::readBytes(path), old);
            QCOMPARE(readProfileString(path, section, key), QStringLiteral("old"));
        }
    }

    void binaryJunk_data()
    {
        QTest::addColumn<quint32>("seed");
        // Fixed seeds give the same junk on each run, so a failing row can be repeated.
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
            c = r == 0   ? '\r'
                : r == 1 ? '\n'
                : r == 2 ? '['
                : r == 3 ? ']'
                : r == 4 ? '='
                         : char(random.bounded(256u));
        }
        const QString path = m_files.fileWith(junk);
        // The names run from section "a", key "b" to section "t", key "u". What they find is left
        // open; only the length limit of the result is checked.
        for (int i = 0; i < 20; ++i)
            QVERIFY(
                readProfileString(path, QString(QChar(u'a' + i)), QString(QChar(u'b' + i))).size()
                <= kProfileValueLimit);
        writeProfileString(path, QStringLiteral("Junk"), QStringLiteral("Key"),
                           QStringLiteral("value"));
        QCOMPARE(readProfileString(path, QStringLiteral("junk"), QStringLiteral("key")),
                 QStringLiteral("value"));
        const QByteArray written = Fixtures::readBytes(path);
        // The section is new, so it goes to the end and the start must not change. Converting the
        // encoding would alter the bytes above 0x7F and fail here.
        QVERIFY(written.startsWith(junk.left(1024)));
        writeProfileString(path, QStringLiteral("Junk"), QStringLiteral("Key"));
        QCOMPARE(readProfileString(path, QStringLiteral("junk"), QStringLiteral("key")), QString());
    }

    void largeFile()
    {
        // 50 MB of entries; the interesting ones sit at both ends.
        QByteArray content = "[first]\r\nk=start\r\n";
        const QByteArray filler = "[filler]\r\nsome key=some value that takes room\r\n";
        // Each filler is 47 bytes, so the loop overshoots 50 MB by at most 46, and the tail adds
        // 13. The spare 100 bytes cover both without another allocation.
        content.reserve(50 * 1024 * 1024 + 100);
        while (content.size() < 50 * 1024 * 1024)
            content += filler;
        content += "[last]\r\nk=end";
        const QString path = m_files.fileWith(content);
        QCOMPARE(readProfileString(path, QStringLiteral("last"), QStringLiteral("k")),
                 QStringLiteral("end"));
        QCOMPARE(readProfileString(path, QStringLiteral("first"), QStringLiteral("k")),
                 QStringLiteral("start"));
        writeProfileString(path, QStringLiteral("first"), QStringLiteral("k"),
                           QStringLiteral("begin"));
        const QByteArray written = Fixtures::readBytes(path);
        // "start" and "begin" both have five letters, so the size must not change.
        QCOMPARE(written.size(), content.size());
        QVERIFY(written.startsWith("[first]\r\nk=begin\r\n"));
        // The first section line and its entry take 9 bytes each, so everything from offset 18 on
        // must be untouched.
        QVERIFY(written.sliced(18) == content.sliced(18));
        QCOMPARE(readProfileString(path, QStringLiteral("first"), QStringLiteral("k")),
                 QStringLiteral("begin"));
        QCOMPARE(readProfileString(path, QStringLiteral("last"), QStringLiteral("k")),
                 QStringLiteral("end"));
        QVERIFY(QFile::remove(path));
        clearProfileCache();
    }
};

QTEST_GUILESS_MAIN(tst_ProfileFileTrouble)
#include "tst_ProfileFileTrouble.moc"
