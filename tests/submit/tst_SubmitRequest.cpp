/*
 * Checks buildSubmitRequest by comparing the three fields of the request it returns with a table
 * of expected values. Each row of assembly_data feeds one run of assembly, which passes the row's
 * method and action with the fixed data "a=1&b=2". The rows pin one rule: POST in any ASCII letter
 * case sends the data as the body to an unchanged address, and the other methods tried become GET
 * with "?" and the data added to the address.
 */
#include "submit/SubmitRequest.h"

#include <QStandardPaths>
#include <QTest>

// How a filled template goes over the wire: the operation, the address and the body.
class tst_SubmitRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the test functions, so standard paths already point at test locations instead of
    // the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void assembly_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("body");
        const QString action = QStringLiteral("http://127.0.0.1/add.cgi");
        QTest::newRow("POST") << "POST" << action << "POST" << action << "a=1&b=2";
        QTest::newRow("post") << "post" << action << "POST" << action << "a=1&b=2";
        QTest::newRow("PoSt") << "PoSt" << action << "POST" << action << "a=1&b=2";
        QTest::newRow("GET") << "GET" << action << "GET" << action + "?a=1&b=2" << QString();
        QTest::newRow("Get") << "Get" << action << "GET" << action + "?a=1&b=2" << QString();
        // An unsupported method falls back to GET and is not passed through.
        QTest::newRow("PUT") << "PUT" << action << "GET" << action + "?a=1&b=2" << QString();
        // The trailing blank is not trimmed, so this is no POST.
        QTest::newRow("POST with blank")
            << "POST " << action << "GET" << action + "?a=1&b=2" << QString();
        // Unicode case mapping turns U+017F into an S, so a full Unicode comparison would take
        // this for POST.
        QTest::newRow("long s is no s")
            << QStringLiteral("PO\u017FT") << action << "GET" << action + "?a=1&b=2" << QString();
        // The "?" is added without looking for an earlier one, hence two in the expected address.
        QTest::newRow("action with query") << "get"
                                           << "http://127.0.0.1/add?x=1"
                                           << "GET"
                                           << "http://127.0.0.1/add?x=1?a=1&b=2" << QString();
        QTest::newRow("action ending in ?") << "GET"
                                            << "http://127.0.0.1/add?"
                                            << "GET"
                                            << "http://127.0.0.1/add??a=1&b=2" << QString();
    }

    void assembly()
    {
        QFETCH(QString, method);
        QFETCH(QString, action);
        QFETCH(QString, operation);
        QFETCH(QString, url);
        QFETCH(QString, body);
        const SubmitRequest request = buildSubmitRequest(method, action, QStringLiteral("a=1&b=2"));
        QCOMPARE(request.operation, operation);
        QCOMPARE(request.url, url);
        QCOMPARE(request.body, body);
    }
};

QTEST_GUILESS_MAIN(tst_SubmitRequest)
#include "tst_SubmitRequest.moc"
