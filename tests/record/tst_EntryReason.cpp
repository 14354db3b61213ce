// What the status list's Reason column and tooltip make of a run record's line.
#include "record/EntryReason.h"

#include <QTest>

// Derives the short reason and the tooltip from entries built by hand and compares them with fixed
// texts. Each row of reason_data() becomes one call of reason(), which sets three fields of a
// fresh entry and leaves the others at their defaults. The rows pin the precedence: an HTTP status
// other than 0 decides the text, and with status 0 the kind of failure decides whether the phrase
// is used. toolTip() builds its own entries and needs no rows.
class tst_EntryReason : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reason_data();
    void reason();
    void toolTip();
};

void tst_EntryReason::reason_data()
{
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("expected");
    QTest::newRow("success") << 200 << "OK"
                             << ""
                             << "200 OK";
    QTest::newRow("accepted") << 202 << "Accepted"
                              << ""
                              << "202 Accepted";
    QTest::newRow("status") << 403 << "Forbidden"
                            << "HTTP status"
                            << "403 Forbidden";
    // An empty phrase must leave the bare number, with no space after it.
    QTest::newRow("status without phrase") << 500 << ""
                                           << "HTTP status"
                                           << "500";
    // With status 0 the failure text wins over the library's phrase, and its seconds are carried
    // through unchanged.
    QTest::newRow("time-out") << 0 << "Timeout was reached"
                              << "time-out after 30 s"
                              << "time-out after 30 s";
    QTest::newRow("refused") << 0 << "Connection refused"
                             << "refused"
                             << "refused";
    QTest::newRow("host") << 0 << ""
                          << "host not found"
                          << "host not found";
    // TLS is the kind that joins both texts, failure first, then a colon and the phrase; the next
    // row checks that no colon is left over when the phrase is empty.
    QTest::newRow("tls") << 0 << "certificate has expired"
                         << "TLS"
                         << "TLS: certificate has expired";
    QTest::newRow("tls bare") << 0 << ""
                              << "TLS"
                              << "TLS";
    QTest::newRow("cut off") << 0 << ""
                             << "cut off"
                             << "cut off";
    // The recorded word is not the one shown: "capped" becomes "too large", as "no request built"
    // becomes "nothing to send" below.
    QTest::newRow("too large") << 0 << ""
                               << "capped"
                               << "too large";
    QTest::newRow("nothing to send") << 0 << ""
                                     << "no request built"
                                     << "nothing to send";
    // "other" says nothing to a user, so here the phrase stands in its place.
    QTest::newRow("other with words") << 0 << "Weird error"
                                      << "other"
                                      << "Weird error";
    QTest::newRow("stopped") << 0 << ""
                             << "stopped"
                             << "stopped";
    QTest::newRow("not sent") << 0 << ""
                              << "not sent"
                              << "not sent";
}

void tst_EntryReason::reason()
{
    QFETCH(int, httpStatus);
    QFETCH(QString, phrase);
    QFETCH(QString, failure);
    QFETCH(QString, expected);
    RunRecordEntry entry;
    entry.httpStatus = httpStatus;
    entry.reason = phrase;
    entry.failure = failure;
    QCOMPARE(EntryReason::reason(entry), expected);
}

void tst_EntryReason::toolTip()
{
    RunRecordEntry entry;
    entry.method = QStringLiteral("GET");
    entry.address = QStringLiteral("http://e.example/i?key=*****");
    // 1234 ms is to come out as 1.23 s, in seconds with two decimals.
    entry.timeMs = 1234;
    QCOMPARE(EntryReason::toolTip(entry),
             QStringLiteral("GET http://e.example/i?key=*****\nTime taken: 1.23 s"));
    // A default entry has neither method nor address, so a placeholder takes the first line; the
    // time line stays, at 0.00 s.
    QCOMPARE(EntryReason::toolTip(RunRecordEntry()),
             QStringLiteral("(no request)\nTime taken: 0.00 s"));
}

QTEST_MAIN(tst_EntryReason)
#include "tst_EntryReason.moc"
