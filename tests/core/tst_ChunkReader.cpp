/*
 * Checks how ChunkReader empties an Inet whose request has already completed. Each test serves a
 * stream of known bytes, waits for the whole answer, and then turns the event loop by hand so that
 * the reader's progress can be counted. One test follows readings to their end for sizes around
 * the piece and turn limits; the other abandons a reading half-way and looks at what is left in
 * the client.
 */
#include "core/ChunkReader.h"
#include "core/Inet.h"

#include "CompletedAnswer.h"
#include "LoopbackServer.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// Reading a completed answer from the real HTTP client in 1024-byte pieces: the first piece at
// once, then 16 per turn of the event loop, the body whole and in order.
class tst_ChunkReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void turnsTaken_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("turns"); // turns of the event loop until finished(); 0: at once
        QTest::newRow("empty") << 0 << 0;
        // A non-empty body needs at least one turn, because start() takes only the first piece and
        // the end is found later.
        QTest::newRow("one byte") << 1 << 1;
        QTest::newRow("one piece") << 1024 << 1;
        QTest::newRow("one piece and a byte") << 1025 << 1;
        QTest::newRow("first piece and 15 more") << 16 * 1024 << 1;
        // The first turn uses up its 16 pieces on data, so a second turn is needed to find that
        // nothing is left.
        QTest::newRow("first piece and 16 more") << 17 * 1024 << 2;
        QTest::newRow("first piece, 16 more and a byte") << 17 * 1024 + 1 << 2;
        QTest::newRow("first piece and 32 more") << 33 * 1024 << 3;
        // 1024 pieces: one at start, 63 turns of 16 make 1008, and turn 64 takes the last 15 and
        // finds the end.
        QTest::newRow("a megabyte") << 1024 * 1024 << 64;
    }

    void turnsTaken()
    {
        QFETCH(int, size);
        QFETCH(int, turns);
        LoopbackServer server;
        QVERIFY(server.isListening());
        server.setAnswer("/body", LoopbackServer::Answer::stream(size));
        Inet inet;
        inet.setAccessType(Inet::icDirect);
        QVERIFY(fetchCompletedAnswer(inet, server, QStringLiteral("/body")));
        // Delivers events still posted from the fetch, so that they do not mix with the turns
        // counted below.
        QCoreApplication::sendPostedEvents();

        ChunkReader reader(inet);
        QSignalSpy finished(&reader, &ChunkReader::finished);
        reader.start();
        int taken = 0;
        // The one turn beyond the expected number lets a late finish show up as a wrong count, and
        // keeps a reader that does not finish from looping forever. With 0 turns expected,
        // finished() must already have come from start().
        while (finished.isEmpty() && taken < turns + 1) {
            QCoreApplication::processEvents();
            ++taken;
        }
        QCOMPARE(finished.size(), 1);
        QCOMPARE(taken, turns);
        QVERIFY(!reader.isReading());
        QVERIFY(reader.takeBody() == LoopbackServer::streamBytes(0, size));
    }

    void abandonedReadingTakesNoMore()
    {
        LoopbackServer server;
        QVERIFY(server.isListening());
        server.setAnswer("/body", LoopbackServer::Answer::stream(64 * 1024));
        Inet inet;
        inet.setAccessType(Inet::icDirect);
        QVERIFY(fetchCompletedAnswer(inet, server, QStringLiteral("/body")));

        ChunkReader reader(inet);
        QSignalSpy finished(&reader, &ChunkReader::finished);
        reader.start();
        // One turn brings the reader to 17 of the 64 pieces, so it is still in the middle of the
        // body.
        QCoreApplication::processEvents();
        QVERIFY(reader.isReading());
        reader.abandon();
        // Gives a step that was already queued when abandon() was called the chance to run, which
        // would show in the checks below.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 0);
        // The pieces read before abandon() are dropped, not handed out as a partial body.
        QVERIFY(reader.takeBody().isEmpty());
        // The first piece and 16 more were taken; the rest is still the client's.
        QCOMPARE(inet.GetChunk(1024), LoopbackServer::streamBytes(17 * 1024, 1024));
    }
};

QTEST_GUILESS_MAIN(tst_ChunkReader)
#include "tst_ChunkReader.moc"
