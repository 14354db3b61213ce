/*
 * Checks how one HTTP answer to a batch is judged: the outcome, the wait before another try and
 * the reason shown to the user. Each table row supplies a status, two header values, the tries
 * made and the time left, and one test body passes them on with a fixed present moment. The status
 * picks the kind of outcome; for 429 and 503 the tries used and the time left then decide between
 * a retry and giving up.
 */
#include "submit/BatchAnswer.h"

#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

using namespace BatchAnswer;
// QVariant carries the table's cells to QFETCH, so the enum has to be known to the meta-type
// system. The macro must stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(BatchAnswer::Outcome)

namespace {

const QDateTime kNow(QDate(2026, 12, 19), QTime(5, 0, 0), QTimeZone::utc());

} // namespace

// What each IndexNow answer means for the engine's batches, and the reason the user reads.
class tst_BatchAnswer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Values are streamed in column order and must have the column's exact type, so the waits are
    // wrapped in qint64; a plain int there would stop the test.
    void judge_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<int>("tries");
        QTest::addColumn<qint64>("budgetMs");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<qint64>("waitMs");
        QTest::addColumn<QString>("reasonHas");
        const qint64 minute = 60000;
        QTest::newRow("200") << 200 << QByteArray() << QByteArray() << 1 << minute
                             << Outcome::Accepted << qint64(0) << "(200)";
        QTest::newRow("202") << 202 << QByteArray() << QByteArray() << 1 << minute
                             << Outcome::Accepted << qint64(0) << "key is still to be checked";
        QTest::newRow("400") << 400 << QByteArray() << QByteArray() << 1 << minute
                             << Outcome::EndEngine << qint64(0) << "Bad request";
        QTest::newRow("403") << 403 << QByteArray() << QByteArray() << 1 << minute
                             << Outcome::EndEngine << qint64(0) << "Key not valid";
        QTest::newRow("413") << 413 << QByteArray() << QByteArray() << 1 << minute
                             << Outcome::EndEngine << qint64(0) << "Too large";
        QTest::newRow("422") << 422 << QByteArray() << QByteArray() << 1 << minute
                             << Outcome::EndEngine << qint64(0) << "not on the host";
        QTest::newRow("other 4xx") << 404 << QByteArray() << QByteArray() << 1 << minute
                                   << Outcome::EndEngine << qint64(0) << "Refused (404)";
        // 5 s become 5000 ms, and with one try made the reason announces the second.
        QTest::newRow("429 with seconds") << 429 << QByteArray("5") << QByteArray() << 1 << minute
                                          << Outcome::Retry << qint64(5000) << "try 2 of 3";
        // The blanks around the number are ignored. Two tries made leave the third, which is the
        // last.
        QTest::newRow("503 with seconds") << 503 << QByteArray(" 2 ") << QByteArray() << 2 << minute
                                          << Outcome::Retry << qint64(2000) << "try 3 of 3";
        QTest::newRow("429 with a date, no Date header")
            << 429 << QByteArray("Sat, 19 Dec 2026 05:00:10 GMT") << QByteArray() << 1 << minute
            << Outcome::Retry << qint64(10000) << "waiting 10 s";
        // The engine's own Date is the reference, so this machine's clock does not matter.
        QTest::newRow("429 with a date and a Date header")
            << 429 << QByteArray("Sat, 19 Dec 2026 07:00:20 GMT")
            << QByteArray("Sat, 19 Dec 2026 07:00:00 GMT") << 1 << minute << Outcome::Retry
            << qint64(20000) << "waiting 20 s";
        // The two-digit year 26 has to be read as 2026, or the date would lie in the past and the
        // wait would be 0.
        QTest::newRow("429 with an RFC 850 date")
            << 429 << QByteArray("Saturday, 19-Dec-26 05:00:03 GMT") << QByteArray() << 1 << minute
            << Outcome::Retry << qint64(3000) << "waiting 3 s";
        // This form names no time zone and is taken as UTC: 05:00:04 less 05:00:00 gives 4000 ms.
        QTest::newRow("429 with an asctime date")
            << 429 << QByteArray("Sat Dec 19 05:00:04 2026") << QByteArray() << 1 << minute
            << Outcome::Retry << qint64(4000) << "waiting 4 s";
        // An hour ago would be a negative wait; it is held at 0 and still leads to a retry.
        QTest::newRow("429 with a past date")
            << 429 << QByteArray("Sat, 19 Dec 2026 04:00:00 GMT") << QByteArray() << 1 << minute
            << Outcome::Retry << qint64(0) << "waiting 0 s";
        QTest::newRow("429 without Retry-After")
            << 429 << QByteArray() << QByteArray() << 1 << minute << Outcome::Retry
            << kDefaultWaitMs << "no Retry-After";
        QTest::newRow("429 with a word") << 429 << QByteArray("soon") << QByteArray() << 1 << minute
                                         << Outcome::Retry << kDefaultWaitMs << "no Retry-After";
        QTest::newRow("429 past the budget")
            << 429 << QByteArray("120") << QByteArray() << 1 << minute << Outcome::GiveUp
            << qint64(0) << "wait 120 s, more than the 60 s left";
        // Too many digits for a 64-bit integer. It must count as a very long wait; treated as
        // unreadable it would get the default wait and a retry.
        QTest::newRow("429 with a huge number")
            << 429 << QByteArray("99999999999999999999999") << QByteArray() << 1 << minute
            << Outcome::GiveUp << qint64(0) << "more than the 60 s left";
        // The default wait is held to the budget too: it is longer than the 1000 ms left.
        QTest::newRow("default wait past the budget")
            << 503 << QByteArray() << QByteArray() << 1 << qint64(1000) << Outcome::GiveUp
            << qint64(0) << "Service unavailable (503)";
        QTest::newRow("429 on the third try")
            << 429 << QByteArray("1") << QByteArray() << 3 << minute << Outcome::GiveUp << qint64(0)
            << "after 3 tries";
        // Retry-After does not turn a 500 into a retry.
        QTest::newRow("500") << 500 << QByteArray("1") << QByteArray() << 1 << minute
                             << Outcome::BatchFailed << qint64(0) << "Unexpected answer (500)";
        QTest::newRow("no answer") << 0 << QByteArray() << QByteArray() << 1 << minute
                                   << Outcome::BatchFailed << qint64(0) << "No answer";
    }

    void judge()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QByteArray, date);
        QFETCH(int, tries);
        QFETCH(qint64, budgetMs);
        QFETCH(Outcome, outcome);
        QFETCH(qint64, waitMs);
        QFETCH(QString, reasonHas);
        // The qualifier is needed, since the test slot of the same name hides the namespace's
        // function. The first braces hold the answer, the second the circumstances it is judged
        // in.
        const Verdict verdict =
            BatchAnswer::judge({status, retryAfter, date}, {tries, budgetMs, kNow});
        QCOMPARE(verdict.outcome, outcome);
        QCOMPARE(verdict.waitMs, waitMs);
        QVERIFY2(verdict.reason.contains(reasonHas), qPrintable(verdict.reason));
    }
};

QTEST_GUILESS_MAIN(tst_BatchAnswer)
#include "tst_BatchAnswer.moc"
