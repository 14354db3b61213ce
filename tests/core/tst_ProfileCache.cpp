// The profile read cache against real files: it notices every way another writer can change a
// file, trusts a file's status only once it has settled, and sees the program's own writes.
#include "ProfileFileKit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTest>

using namespace ProfileFileKit;

class tst_ProfileCache : public QObject
{
    Q_OBJECT

private:
    Files m_files;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_files.dir.isValid()); }

    void init() { m_files.clockAhead = 0; }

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
        const QByteArray before("[s]\r\nk=aaaa\r\n");
        const QByteArray after("[s]\r\nk=bbbb\r\n");
        const QString path = m_files.fileWith(before);
        m_files.letFileSettle();
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")),
                 QStringLiteral("aaaa"));
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")),
                 QStringLiteral("aaaa"));
        const QDateTime modified = QFileInfo(path).lastModified();
        QString expected = QStringLiteral("bbbb");
        switch (how) {
        case 0: {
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
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
            break;
        }
        case 3: {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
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
        m_files.letFileSettle();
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
        QTest::newRow("fine times, within the tick") << qint64(40) << qint64(40) << false << false;
        QTest::newRow("fine times, past the tick") << qint64(60) << qint64(60) << false << true;
        QTest::newRow("fine times, changed within the tick")
            << qint64(5000) << qint64(40) << false << false;
        QTest::newRow("fine times, modified within the tick")
            << qint64(40) << qint64(5000) << false << false;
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
        const qint64 now = second + qint64(10000) * 1000000 + (wholeSeconds ? 0 : 123456789);
        const qint64 ms = 1000000;
        QCOMPARE(ProfileCache::isSettled(now - modifiedAgoMs * ms, now - changedAgoMs * ms, now),
                 settled);
    }

    // A cache of its own whose clock stands still: a file read within its tick is parsed again
    // on every read; once the tick has passed, one parse serves until the file changes.
    void cacheTrustsSettledFilesOnly()
    {
        const QString path = m_files.fileWith("[s]\r\nk=aaaa\r\n");
        const QFileInfo info(path);
        const qint64 written = info.lastModified().toMSecsSinceEpoch() * 1000000;
        qint64 now = written;
        ProfileCache cache([&now] { return now; });
        const auto first = cache.file(path);
        QVERIFY(first);
        QVERIFY(cache.file(path) != first);

        now = written + qint64(10) * 1000000000;
        const auto settled = cache.file(path);
        QCOMPARE(cache.file(path), settled);
        QCOMPARE(settled->read(u"s", u"k"), QStringLiteral("aaaa"));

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
        const QString path = m_files.newPath();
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
        const QString path = m_files.fileWith("[s]\r\nk=0\r\n");
        m_files.letFileSettle();
        for (int i = 1; i <= 20; ++i) {
            QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")),
                     QString::number(i - 1));
            writeProfileString(path, QStringLiteral("s"), QStringLiteral("k"), QString::number(i));
        }
        QCOMPARE(readProfileString(path, QStringLiteral("s"), QStringLiteral("k")),
                 QStringLiteral("20"));
    }
};

QTEST_GUILESS_MAIN(tst_ProfileCache)
#include "tst_ProfileCache.moc"
