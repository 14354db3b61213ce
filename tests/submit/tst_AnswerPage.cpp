/*
 * Drives AnswerPage with answers fetched from a loopback server and watches its signals and the
 * file it writes. The steps follow a fixed order: fetchCompletedAnswer() leaves an answer in the
 * client, displayResultPage() starts reading it, the event loop carries the reading on until
 * finished is signalled, and writePage() then puts the last accepted answer in the file. A refused
 * answer finishes too, but without being shown. The tests share one directory and file name, so
 * init() removes the file before each.
 */
#include "CompletedAnswer.h"
#include "Fixtures.h"
#include "LoopbackServer.h"
#include "SyncCounter.h"
#include "core/Inet.h"
#include "submit/AnswerPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Answer = LoopbackServer::Answer;

namespace {

// The client and the answer page wired as the run wires them, the page's signals recorded.
struct PageRig {
    PageRig(const QString &answerFile, int showMs)
        : page(inet, showMs)
    {
        inet.setAccessType(Inet::icDirect);
        page.setAnswerFile(answerFile);
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The client thus exists before the page that is given it and outlives it, and the
    // spies connect to a finished page.
    Inet inet;
    AnswerPage page;
    // The spies record from the start and are not cleared, so their counts add up over all the
    // answers a test reads with one rig.
    QSignalSpy shown {&page, &AnswerPage::answerShown};
    QSignalSpy hidden {&page, &AnswerPage::answerHidden};
    QSignalSpy finished {&page, &AnswerPage::finished};
};

} // namespace

// Reading an engine's answer from the real HTTP client, writing a clean one to the answer page
// and showing it for a while.
class tst_AnswerPage : public QObject
{
    Q_OBJECT

private:
    // Short, so that tests waiting for the page to be hidden end quickly. Tests that need it to
    // stay visible pass 60000 instead.
    static constexpr int kShowMs = 50;

    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        // The marker tells a file that can't be opened from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;
    QString m_file;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("qvrtemp.html"));
    }

    // Qt Test calls this before each test function and each data row. The checks that no file
    // exists depend on it, as an earlier test may have written one.
    void init() { QFile::remove(m_file); }

    void cleanAnswerWrittenAndShown_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("short page") << QByteArray("<html><body>Thanks!</body></html>");
        // An answer without a body still counts as clean: it is shown, and its file holds just the
        // line end.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("exactly one chunk") << QByteArray(1024, 'a');
        // With chunks of 1024 bytes this leaves a last piece of one byte, where the row above ends
        // exactly on the boundary.
        QTest::newRow("one byte over a chunk") << QByteArray(1025, 'b');
        QByteArray bytes;
        // The values run from 1 to 255: i = 0 gives 1, i = 1 gives 8, i = 37 gives 5. As 7 and 255
        // have no common factor, every 255 steps use each value once. The 5000 bytes make four
        // full chunks and a piece of 904.
        for (int i = 0; i < 5000; ++i)
            bytes += char(1 + (i * 7) % 255); // every byte value but NUL, CR LF included
        QTest::newRow("8-bit bytes over chunks") << bytes;
    }

    void cleanAnswerWrittenAndShown()
    {
        QFETCH(QByteArray, body);
        LoopbackServer server;
        QVERIFY(server.isListening());
        server.setAnswer("/a", Answer::ok(body));
        PageRig rig(m_file, kShowMs);

        QVERIFY(fetchCompletedAnswer(rig.inet, server, QStringLiteral("/a")));
        // Taken after the fetch, so that only syncs made while reading and writing the page are
        // counted.
        const int syncs = SyncCounter::count();
        rig.page.displayResultPage();
        QTRY_COMPARE(rig.finished.count(), 1);
        QVERIFY(rig.page.writePage());
        QCOMPARE(fileBytes(m_file), body + "\r\n");
        // The page is made again by the next answer: it is written whole, with no disk sync.
        QCOMPARE(SyncCounter::count(), syncs);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList {QStringLiteral("qvrtemp.html")});
        QCOMPARE(rig.shown.count(), 1);
        QCOMPARE(rig.shown.at(0).at(0).toString(), m_file);
        QVERIFY(rig.page.answerVisible());
        QVERIFY(!rig.page.isReading());
        // The page must still be visible when finished has been seen; the next line lets events
        // run until the interval is over.
        QCOMPARE(rig.hidden.count(), 0);
        QTRY_COMPARE(rig.hidden.count(), 1);
        QVERIFY(!rig.page.answerVisible());
        // Lets anything still queued arrive, to show that hiding the page does not signal finished
        // a second time.
        Fixtures::flushPostedEvents();
        QCOMPARE(rig.finished.count(), 1);
    }

    void pageIsWrittenWhenLookedAtNotPerAnswer()
    {
        LoopbackServer server;
        server.setAnswer("/one", Answer::ok("one"));
        server.setAnswer("/two", Answer::ok("two"));
        PageRig rig(m_file, 60000);
        for (const QString &path : {QStringLiteral("/one"), QStringLiteral("/two")}) {
            QVERIFY(fetchCompletedAnswer(rig.inet, server, path));
            rig.page.displayResultPage();
            QTRY_COMPARE(rig.finished.count(), path == QLatin1String("/one") ? 1 : 2);
        }
        QCOMPARE(rig.shown.count(), 2);
        // Both answers have been announced as shown, yet the file appears only once writePage() is
        // called. It then holds the second answer alone.
        QVERIFY(!QFile::exists(m_file));
        QVERIFY(rig.page.writePage());
        QCOMPARE(fileBytes(m_file), QByteArray("two\r\n"));
    }

    void refusalLeavesPreviousAnswer()
    {
        LoopbackServer server;
        server.setAnswer("/good", Answer::ok("<p>added</p>"));
        // The apology starts at offset 3000, in the third chunk of 1024 bytes (2048 to 3071). Two
        // chunks have looked clean by then, and neither may replace the earlier page.
        server.setAnswer("/bad", Answer::ok(QByteArray(3000, 'z') + "Sorry, try later"));
        PageRig rig(m_file, 60000);

        QVERIFY(fetchCompletedAnswer(rig.inet, server, QStringLiteral("/good")));
        rig.page.displayResultPage();
        QTRY_COMPARE(rig.finished.count(), 1);
        QCOMPARE(rig.shown.count(), 1);

        QVERIFY(fetchCompletedAnswer(rig.inet, server, QStringLiteral("/bad")));
        rig.page.displayResultPage();
        QTRY_COMPARE(rig.finished.count(), 2);
        QVERIFY(rig.page.writePage());
        QCOMPARE(fileBytes(m_file), QByteArray("<p>added</p>\r\n"));
        QCOMPARE(rig.shown.count(), 1);
        QCOMPARE(rig.hidden.count(), 0);
        QVERIFY(rig.page.answerVisible());
    }

    void refusalFirstWritesNothing()
    {
        LoopbackServer server;
        server.setAnswer("/bad", Answer::ok("Invalid URL"));
        PageRig rig(m_file, kShowMs);
        QVERIFY(fetchCompletedAnswer(rig.inet, server, QStringLiteral("/bad")));
        rig.page.displayResultPage();
        QTRY_COMPARE(rig.finished.count(), 1);
        // finished came without shown, so it means only that the reading is over, not that the
        // answer was accepted.
        QCOMPARE(rig.shown.count(), 0);
        QVERIFY(!QFile::exists(m_file));
        QVERIFY(!rig.page.answerVisible());
    }

    void secondCleanAnswerRestartsTimer()
    {
        LoopbackServer server;
        server.setAnswer("/one", Answer::ok("first"));
        server.setAnswer("/two", Answer::ok("second"));
        constexpr int kLongShowMs = 400;
        PageRig rig(m_file, kLongShowMs);

        QVERIFY(fetchCompletedAnswer(rig.inet, server, QStringLiteral("/one")));
        rig.page.displayResultPage();
        QTRY_COMPARE(rig.finished.count(), 1);
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        // Real time is the subject here: the second answer comes half an interval later.
        QTest::qWait(kLongShowMs / 2);

        QVERIFY(fetchCompletedAnswer(rig.inet, server, QStringLiteral("/two")));
        rig.page.displayResultPage();
        QTRY_COMPARE(rig.finished.count(), 2);
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        QVERIFY(rig.page.writePage());
        QCOMPARE(fileBytes(m_file), QByteArray("second\r\n"));

        // The second answer comes at least 200 ms after the first, so a restarted timer of 400 ms
        // hides the page at about 600. A timer left running from the first answer would hide it at
        // about 400, below the limit of 580 checked next.
        QTRY_COMPARE_WITH_TIMEOUT(rig.hidden.count(), 1, 5000);
        // Hidden one interval after the second answer, not after the first.
        QVERIFY2(sinceFirst.elapsed() >= kLongShowMs + kLongShowMs / 2 - 20,
                 qPrintable(QString::number(sinceFirst.elapsed())));
        // The stopwatch starts only once finished has been noticed, which may be slightly after
        // the page's own timer; the 20 ms allow for that.
        QVERIFY(sinceSecond.elapsed() >= kLongShowMs - 20);
        QVERIFY(!rig.page.answerVisible());
    }

    void abandonMidRead()
    {
        LoopbackServer server;
        // 2 MiB is 2048 chunks of 1024 bytes, far more than the few event loop turns below are
        // expected to take.
        constexpr qint64 kSize = 2 * 1024 * 1024;
        server.setAnswer("/big", Answer::stream(kSize));
        PageRig rig(m_file, kShowMs);

        QVERIFY(fetchCompletedAnswer(rig.inet, server, QStringLiteral("/big")));
        rig.page.displayResultPage();
        // displayResultPage() returns with the reading still under way; the rest is done from the
        // event loop.
        QVERIFY(rig.page.isReading());
        // A few chunks go by, then the reading is given up.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QVERIFY(rig.page.isReading());
        rig.page.abandon();
        QVERIFY(!rig.page.isReading());
        // Enough turns to read the whole answer, were the queued pieces still taken.
        Fixtures::flushPostedEvents();
        // An abandoned reading never signals finished, so a caller must not wait for it after
        // abandon().
        QCOMPARE(rig.finished.count(), 0);
        QCOMPARE(rig.shown.count(), 0);
        QVERIFY(!QFile::exists(m_file));
        // The body that was not taken is still there for a new reading.
        const QByteArray next = rig.inet.GetChunk(1024);
        QCOMPARE(next.size(), 1024);
    }

    void abandonThenReadAgain()
    {
        // A reading given up, then a new answer read whole: only the new answer counts.
        LoopbackServer server;
        server.setAnswer("/big", Answer::stream(512 * 1024));
        server.setAnswer("/small", Answer::ok("fresh"));
        PageRig rig(m_file, kShowMs);

        QVERIFY(fetchCompletedAnswer(rig.inet, server, QStringLiteral("/big")));
        rig.page.displayResultPage();
        QCoreApplication::processEvents();
        rig.page.abandon();
        // abandon() stops the reading but leaves the untaken body in the client. Cancel() gives up
        // that request before the next fetch.
        rig.inet.Cancel();
        QVERIFY(fetchCompletedAnswer(rig.inet, server, QStringLiteral("/small")));
        rig.page.displayResultPage();
        QTRY_COMPARE(rig.finished.count(), 1);
        Fixtures::flushPostedEvents();
        QCOMPARE(rig.finished.count(), 1);
        QVERIFY(rig.page.writePage());
        QCOMPARE(fileBytes(m_file), QByteArray("fresh\r\n"));
    }

    void largeStreamReadWhole()
    {
        LoopbackServer server;
        // The odd 17 bytes make the last chunk a short one, after 3072 full chunks.
        constexpr qint64 kSize = 3 * 1024 * 1024 + 17;
        server.setAnswer("/big", Answer::stream(kSize));
        PageRig rig(m_file, kShowMs);
        QVERIFY(fetchCompletedAnswer(rig.inet, server, QStringLiteral("/big")));
        rig.page.displayResultPage();
        QTRY_COMPARE_WITH_TIMEOUT(rig.finished.count(), 1, 20000);
        QVERIFY(rig.page.writePage());
        // Compared as a plain condition, so a mismatch is reported without quoting the data.
        QVERIFY(fileBytes(m_file) == LoopbackServer::streamBytes(0, kSize) + "\r\n");
    }
};

// Creates a QCoreApplication, which gives the network client, the timers and the queued calls
// their event loop without needing a display.
QTEST_GUILESS_MAIN(tst_AnswerPage)
#include "tst_AnswerPage.moc"
