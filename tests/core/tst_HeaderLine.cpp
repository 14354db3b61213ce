// Each header line the client reads falls into its kind, with its value.
#include "core/HeaderLine.h"

#include <QTest>

class tst_HeaderLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every input line still ends in CR LF and the expected values do not, so parse must cut the
    // line end: "Location: /next\r\n" has to give "/next".
    void kindAndValue_data();
    void kindAndValue();
};

void tst_HeaderLine::kindAndValue_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("value");

    using K = HeaderLine::Kind;
    // The one row with a status other than 0: the 429 goes into status as a number, and only the
    // text behind it, "Too Many", into value.
    QTest::newRow("status") << QByteArray("HTTP/1.1 429 Too Many\r\n") << int(K::Status) << 429
                            << QByteArray("Too Many");
    QTest::newRow("end") << QByteArray("\r\n") << int(K::End) << 0 << QByteArray();
    QTest::newRow("location") << QByteArray("Location: /next\r\n") << int(K::Location) << 0
                              << QByteArray("/next");
    QTest::newRow("retry-after seconds")
        << QByteArray("Retry-After: 120\r\n") << int(K::RetryAfter) << 0 << QByteArray("120");
    QTest::newRow("retry-after any case, no space")
        << QByteArray("rEtRy-AfTeR:5\r\n") << int(K::RetryAfter) << 0 << QByteArray("5");
    QTest::newRow("retry-after date")
        << QByteArray("Retry-After: Wed, 21 Oct 2026 07:28:00 GMT\r\n") << int(K::RetryAfter) << 0
        << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT");
    QTest::newRow("date") << QByteArray("Date: Wed, 21 Oct 2026 07:27:00 GMT\r\n") << int(K::Date)
                          << 0 << QByteArray("Wed, 21 Oct 2026 07:27:00 GMT");
    // QByteArray compares null and empty as equal, so this row fixes the kind for a header without
    // a value, not a difference between an empty value and none.
    QTest::newRow("empty value keeps its kind")
        << QByteArray("Retry-After:\r\n") << int(K::RetryAfter) << 0 << QByteArray("");
    // The name has to match up to the colon. "Date" is only the beginning of this one, so it must
    // not count as a date.
    QTest::newRow("longer name is another header")
        << QByteArray("Date-Of-Birth: never\r\n") << int(K::Other) << 0 << QByteArray();
    // Without a colon nothing is a header name, even where the line begins with a known one.
    QTest::newRow("name without colon")
        << QByteArray("Retry-After 5\r\n") << int(K::Other) << 0 << QByteArray();
    QTest::newRow("other") << QByteArray("Content-Type: text/html\r\n") << int(K::Other) << 0
                           << QByteArray();
}

void tst_HeaderLine::kindAndValue()
{
    QFETCH(QByteArray, line);
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, value);
    const HeaderLine parsed = HeaderLine::parse(line);
    // The kind is compared as an int because the table stores it that way.
    QCOMPARE(int(parsed.kind), kind);
    QCOMPARE(parsed.status, status);
    QCOMPARE(parsed.value, value);
}

QTEST_GUILESS_MAIN(tst_HeaderLine)
#include "tst_HeaderLine.moc"
