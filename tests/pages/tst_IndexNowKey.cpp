/*
 * Checks the making of random keys and the saving of a key as a text file. The first two tests
 * look at the key alone: its form, its spread over the alphabet, and its dependence on the
 * generator handed in. The others call saveFile in a temporary folder of their own and then look
 * at what lies on disk, since a refused or failed save must leave nothing behind.
 */
#include "FullDisk.h"

#include "pages/IndexNowKey.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// The random key and its key file.
class TestIndexNowKey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysAreLettersAndDigits();
    void sourceIsReplaceable();
    void saveFile();
    void refusedKeys_data();
    void refusedKeys();
    void fullDiskLeavesNoFile();
};

void TestIndexNowKey::keysAreLettersAndDigits()
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9]{32}$"));
    // Both sets grow over all rounds: keys shows repeats, seen shows characters never drawn. A
    // given character is missed by all 200 x 32 draws with chance (61/62)^6400, under 10^-45, so a
    // failure means a skewed source and not bad luck.
    QSet<QChar> seen;
    QSet<QString> keys;
    for (int i = 0; i < 200; ++i) {
        const QString key = IndexNowKey::make();
        QVERIFY2(form.match(key).hasMatch(), qPrintable(key));
        QVERIFY(IndexNowKey::isValid(key));
        keys.insert(key);
        for (QChar c : key)
            seen.insert(c);
    }
    QCOMPARE(keys.size(), 200);
    // 6,400 draws from 62 characters reach every one of them.
    QCOMPARE(seen.size(), 62);
}

void TestIndexNowKey::sourceIsReplaceable()
{
    // Two generators with one seed yield the same sequence. They must be separate objects, because
    // each call to make moves its generator on.
    QRandomGenerator a(42);
    QRandomGenerator b(42);
    QRandomGenerator c(43);
    const QString key = IndexNowKey::make(&a);
    QCOMPARE(IndexNowKey::make(&b), key);
    QVERIFY(IndexNowKey::make(&c) != key);
}

void TestIndexNowKey::saveFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString key = IndexNowKey::make();
    QString path;
    QString error;
    QVERIFY(IndexNowKey::saveFile(dir.path(), key, &path, &error));
    QCOMPARE(path, QDir(dir.path()).filePath(key + QStringLiteral(".txt")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds the bare key, without a line end.
    QCOMPARE(file.readAll(), key.toLatin1());
    // Hidden files are listed too, so a leftover temporary file would also fail the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {key + ".txt"});
}

void TestIndexNowKey::refusedKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("folder"); // under the temporary folder; "file" is a regular file

    // The key becomes the file's name, so one with path parts could lead out of the folder.
    QTest::newRow("path in the key") << "../../etc/abcdefgh"
                                     << "";
    QTest::newRow("too short") << "abc"
                               << "";
    QTest::newRow("blank inside") << "abcd efgh"
                                  << "";
    QTest::newRow("no such folder") << "abcdefgh12"
                                    << "missing";
    // A folder under a regular file cannot be written, also for root.
    QTest::newRow("under a file") << "abcdefgh12"
                                  << "file/sub";
}

void TestIndexNowKey::refusedKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // This file gives the "file/sub" row its obstacle and is the one entry expected at the end.
    QFile regular(dir.filePath(QStringLiteral("file")));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.close();

    QString error;
    QVERIFY(!IndexNowKey::saveFile(dir.filePath(folder), key, nullptr, &error));
    QVERIFY(!error.isEmpty());
    // Folders are listed as well: saveFile may not create "missing" on its own to make the save
    // succeed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList {QStringLiteral("file")});
}

void TestIndexNowKey::fullDiskLeavesNoFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString key = QStringLiteral("abcdefgh12345678abcdefgh12345678");
    // The key has 32 characters and the limit is 8, so the write cannot be completed. The save has
    // to report that and also remove what it had begun.
    const FullDisk::Outcome got =
        FullDisk::run(8, [&] { return IndexNowKey::saveFile(dir.path(), key, nullptr, nullptr); });
    // This has to come before the comparison, or a system without such a limit would count as a
    // failure.
    if (got == FullDisk::Outcome::Unsupported)
        QSKIP("no file size limit on this system");
    QCOMPARE(got, FullDisk::Outcome::ReportedFailure);
    QVERIFY(!QFile::exists(dir.filePath(key + QStringLiteral(".txt"))));
}

QTEST_GUILESS_MAIN(TestIndexNowKey)
#include "tst_IndexNowKey.moc"
