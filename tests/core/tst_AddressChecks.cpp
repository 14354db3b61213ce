// The client's pure address checks: which hosts lie inside this machine or a private network,
// and which addresses are web addresses at all.
#include "core/AddressRange.h"
#include "core/WireAddress.h"

#include <QHostAddress>
#include <QTest>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

// Feeds tables of addresses to the address checks and compares each verdict with the one in the
// row. insideHosts() takes the host out of a URL and asks isInsideHost(), then puts literal
// addresses through the text check and the socket address check as well, so that the three must
// agree. Host names leave that path early, because they have no address to convert. webAddresses()
// passes its text straight to isWebAddress() without parsing it first.
class tst_AddressChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void insideHosts_data();
    void insideHosts();
    void webAddresses_data();
    void webAddresses();
};

void tst_AddressChecks::insideHosts_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("inside");

    // Each range at its edges, and the first address beyond them.
    QTest::newRow("loopback") << "http://127.0.0.1/" << true;
    QTest::newRow("loopback top") << "http://127.255.255.254/" << true;
    // In the short form the last number fills all the remaining bytes, so 127.1 means 127.0.0.1.
    QTest::newRow("loopback short form") << "http://127.1/" << true;
    // The whole address as one decimal number: 127 * 16777216 + 1 = 2130706433, which is
    // 127.0.0.1.
    QTest::newRow("loopback as a number") << "http://2130706433/" << true;
    QTest::newRow("loopback in hex") << "http://0x7f.0.0.1/" << true;
    QTest::newRow("any address") << "http://0.0.0.0/" << true;
    QTest::newRow("10/8") << "http://10.255.0.1/" << true;
    QTest::newRow("below 10/8") << "http://9.255.255.255/" << false;
    QTest::newRow("above 10/8") << "http://11.0.0.0/" << false;
    QTest::newRow("172.16/12 low") << "http://172.16.0.0/" << true;
    // A /12 prefix fixes the upper four bits of the second byte, so that byte runs from 16 to 31;
    // 15 and 32 in the next rows fall outside.
    QTest::newRow("172.16/12 high") << "http://172.31.255.255/" << true;
    QTest::newRow("below 172.16/12") << "http://172.15.255.255/" << false;
    QTest::newRow("above 172.16/12") << "http://172.32.0.0/" << false;
    QTest::newRow("192.168/16") << "http://192.168.1.1/" << true;
    QTest::newRow("192.169") << "http://192.169.0.1/" << false;
    QTest::newRow("169.254/16") << "http://169.254.169.254/" << true;
    QTest::newRow("169.255") << "http://169.255.0.1/" << false;
    QTest::newRow("public") << "http://198.51.100.7/" << false;
    QTest::newRow("IPv6 loopback") << "http://[::1]/" << true;
    QTest::newRow("IPv6 unspecified") << "http://[::]/" << true;
    // An IPv4 address wrapped in IPv6 is judged by the IPv4 address it carries: loopback is inside
    // here, and the public one in the next row is not.
    QTest::newRow("IPv6 mapped loopback") << "http://[::ffff:127.0.0.1]/" << true;
    QTest::newRow("IPv6 mapped public") << "http://[::ffff:198.51.100.7]/" << false;
    QTest::newRow("fc00::/7 low") << "http://[fc00::1]/" << true;
    // A /7 prefix leaves the lowest bit of the first byte free, so addresses starting with fc and
    // with fd both belong to the range, while fb lies just below it.
    QTest::newRow("fc00::/7 high") << "http://[fdff:ffff::1]/" << true;
    QTest::newRow("below fc00::/7") << "http://[fbff::1]/" << false;
    QTest::newRow("IPv6 link-local") << "http://[fe80::1]/" << true;
    // %25 is the escaped percent sign of a URL, so the zone here is eth0. It must not hide the
    // link-local prefix.
    QTest::newRow("IPv6 link-local with a zone") << "http://[fe80::1%25eth0]/" << true;
    QTest::newRow("IPv6 public") << "http://[2001:db8::1]/" << false;
    // Upper case letters and the final dot of a fully qualified name make no difference to the
    // match.
    QTest::newRow("localhost") << "http://LocalHost./" << true;
    QTest::newRow("under localhost") << "http://a.localhost/" << true;
    QTest::newRow("a name") << "http://engine.example/" << false;
    // Only the last label counts: a.localhost is inside, but a name that merely begins with
    // localhost is not.
    QTest::newRow("a name like localhost") << "http://localhost.example/" << false;
}

void tst_AddressChecks::insideHosts()
{
    QFETCH(QString, address);
    QFETCH(bool, inside);
    const QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode);
    QVERIFY(url.isValid());
    QCOMPARE(isInsideHost(url.host()), inside);
    // An address literal, read by Qt's own parser: the same by its text and as the socket
    // address libcurl opens a connection to.
    QHostAddress literal;
    // A name is not a literal, so isInsideLiteral() must refuse even localhost, which
    // isInsideHost() accepts.
    if (!literal.setAddress(url.host())) {
        QVERIFY(!isInsideLiteral(url.host()));
        return;
    }
    QCOMPARE(isInsideLiteral(url.host()), inside);
    // sockaddr_storage is large and aligned enough for either family. Zeroing it leaves the port
    // and the IPv6 scope at 0, so the verdict rests on family and address.
    sockaddr_storage socket {};
    if (literal.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&socket);
        v4->sin_family = AF_INET;
        v4->sin_addr.s_addr = htonl(literal.toIPv4Address());
    } else {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&socket);
        v6->sin6_family = AF_INET6;
        const Q_IPV6ADDR bytes = literal.toIPv6Address();
        // Q_IPV6ADDR already holds its 16 bytes in network order, so they are copied unswapped. A
        // zone is not carried over.
        std::memcpy(&v6->sin6_addr, bytes.c, sizeof bytes.c);
    }
    QCOMPARE(isInsideAddress(*reinterpret_cast<const sockaddr *>(&socket)), inside);
}

void tst_AddressChecks::webAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("web");

    QTest::newRow("http") << "http://engine.example/add?u=1" << true;
    // Blanks around the address and capitals in scheme and host are accepted.
    QTest::newRow("https, upper case, padded") << "  HTTPS://Engine.Example " << true;
    // Blanks, angle brackets, a bar and non-ASCII letters may stand unescaped in the text.
    QTest::newRow("unescaped query") << "http://e.example/a b?q=<x>|é" << true;
    QTest::newRow("port") << "http://127.0.0.1:8080" << true;
    QTest::newRow("no server") << "http:///add" << false;
    QTest::newRow("scheme only") << "http:" << false;
    // With a single slash the rest is a path, so the address has no host.
    QTest::newRow("one slash") << "http:/engine.example/" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    // Having a host is not enough; the scheme has to be http or https.
    QTest::newRow("file with a host") << "file://host/etc/passwd" << false;
    QTest::newRow("other scheme") << "ftp://engine.example/" << false;
    QTest::newRow("no scheme") << "engine.example/add" << false;
    QTest::newRow("empty") << "" << false;
    // A port has 16 bits, so anything above 65535 spoils the address.
    QTest::newRow("bad port") << "http://engine.example:99999999/" << false;
}

void tst_AddressChecks::webAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, web);
    QCOMPARE(isWebAddress(address), web);
}

QTEST_GUILESS_MAIN(tst_AddressChecks)
#include "tst_AddressChecks.moc"
