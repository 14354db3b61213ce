/*
 * Tests three functions through data tables: buildSubmitRequest, isSendable and getDomainName.
 * Each *_data function declares the columns and rows, and the test function of the same base name
 * runs once per row, fetching the values by column name. A renamed column must therefore be
 * renamed in its QFETCH too. The functions are called directly with strings, so no server is
 * contacted for the addresses in the tables.
 */
#include "profile/SiteProfile.h"
#include "submit/DomainName.h"
#include "submit/SubmitRequest.h"

#include <QStandardPaths>
#include <QTest>

// How a filled template becomes a request and the status line's server part.
class TestRequestAssembly : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode has to be on before the first test function, so that a standard path looked up on
    // the way is not the user's own.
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
        // GET has nothing to send as a body; the data moves into the address behind a "?".
        QTest::newRow("GET") << "GET" << action << "GET" << action + "?a=1&b=2" << QString();
        QTest::newRow("Get") << "Get" << action << "GET" << action + "?a=1&b=2" << QString();
        QTest::newRow("PUT") << "PUT" << action << "GET" << action + "?a=1&b=2" << QString();
        // The method is compared whole: a trailing blank makes it something other than POST, and
        // that means GET.
        QTest::newRow("POST with blank") << "POST " << action << "GET" << action + "?a=1&b=2"
                                         << QString();
        // U+017F upper-cases to S, so this row fails if the comparison ever uses Unicode case
        // mapping.
        QTest::newRow("long s is no s") << QStringLiteral("PO\u017FT") << action << "GET"
                                        << action + "?a=1&b=2" << QString();
        QTest::newRow("action with query") << "get" << "http://127.0.0.1/add?x=1" << "GET"
                                           << "http://127.0.0.1/add?x=1?a=1&b=2" << QString();
        QTest::newRow("action ending in ?") << "GET" << "http://127.0.0.1/add?" << "GET"
                                            << "http://127.0.0.1/add??a=1&b=2" << QString();
    }

    void assembly()
    {
        QFETCH(QString, method);
        QFETCH(QString, action);
        QFETCH(QString, operation);
        QFETCH(QString, url);
        QFETCH(QString, body);
        // The data is the same for all rows, which is why "a=1&b=2" reappears in each expected
        // address or body.
        const SubmitRequest request =
            buildSubmitRequest(method, action, QStringLiteral("a=1&b=2"));
        QCOMPARE(request.operation, operation);
        QCOMPARE(request.url, url);
        QCOMPARE(request.body, body);
    }

    void sendable_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("sendable");
        QTest::newRow("both") << "http://127.0.0.1/" << "a=1" << true;
        QTest::newRow("no data") << "http://127.0.0.1/" << QString() << false;
        QTest::newRow("no action") << QString() << "a=1" << false;
        QTest::newRow("neither") << QString() << QString() << false;
        // Only emptiness counts: blanks are not trimmed before the check.
        QTest::newRow("a space is something") << " " << " " << true;
    }

    void sendable()
    {
        QFETCH(QString, action);
        QFETCH(QString, data);
        QFETCH(bool, sendable);
        QCOMPARE(isSendable(action, data), sendable);
    }

    // The rows describe one rule. Without "//" the address comes back unchanged. Otherwise the
    // next slash after the first "//" decides: if there is one, the result runs from the start of
    // the address through that slash; if not, it is what follows the "//".
    void domainName_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no slashes") << "www.example.com/add" << "www.example.com/add";
        QTest::newRow("empty") << QString() << QString();
        // No slash follows the server, so the scheme is dropped, unlike in the next row.
        QTest::newRow("server only") << "http://www.example.com" << "www.example.com";
        QTest::newRow("server and path") << "http://www.example.com/a/b"
                                         << "http://www.example.com/";
        QTest::newRow("server and slash") << "https://host:8080/" << "https://host:8080/";
        // A "?" does not end the server part; only a slash does.
        QTest::newRow("query only") << "http://host?a=b" << "host?a=b";
        // The search resumes behind the first "//" and stops at the first slash of the second
        // pair.
        QTest::newRow("first // wins") << "http://host//x/y" << "http://host/";
        QTest::newRow("bare //") << "//" << QString();
        QTest::newRow("// in the path") << "a/b//c" << "c";
    }

    void domainName()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(getDomainName(address), expected);
    }
};

QTEST_GUILESS_MAIN(TestRequestAssembly)
#include "tst_requestassembly.moc"
