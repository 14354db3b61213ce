/*
 * Checks how a short server name is cut from an address, by a table of addresses and results. The
 * cut depends on the first double slash and on whether another slash follows it. With a later
 * slash the result runs from the start of the address through that slash, scheme included; without
 * one it is only what follows the double slash.
 */
#include "submit/DomainName.h"

#include <QStandardPaths>
#include <QTest>

// The server part of an engine's address that the status line names.
class tst_DomainName : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void domainName_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        // With no double slash there is nothing to cut at, and the address comes back whole.
        QTest::newRow("no slashes") << "www.example.com/add"
                                    << "www.example.com/add";
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("server only") << "http://www.example.com"
                                     << "www.example.com";
        QTest::newRow("server and path") << "http://www.example.com/a/b"
                                         << "http://www.example.com/";
        QTest::newRow("server and slash") << "https://host:8080/"
                                          << "https://host:8080/";
        // Only a slash ends the server part, so a query without a path stays attached.
        QTest::newRow("query only") << "http://host?a=b"
                                    << "host?a=b";
        // The slash right after the host ends the cut, even though it begins a second double
        // slash.
        QTest::newRow("first // wins") << "http://host//x/y"
                                       << "http://host/";
        QTest::newRow("bare //") << "//" << QString();
        QTest::newRow("// in the path") << "a/b//c"
                                        << "c";
    }

    void domainName()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(getDomainName(address), expected);
    }
};

QTEST_GUILESS_MAIN(tst_DomainName)
#include "tst_DomainName.moc"
