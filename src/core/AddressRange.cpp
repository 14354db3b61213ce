/*
 * Decides whether an address belongs to this machine or a private network. Socket addresses,
 * literals and host names each have an entry point, and all of them come down to the same two
 * range checks on raw bytes in network order. A host name is judged by its text alone; nothing
 * here looks it up.
 */
#include "core/AddressRange.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstring>

namespace {

bool isInsideIPv4(quint32 a)
{
    const auto in = [a](quint32 network, int bits) {
        return (a >> (32 - bits)) == (network >> (32 - bits));
    };
    return in(0x7F000000, 8) // 127/8
        || in(0x0A000000, 8) // 10/8
        || in(0xAC100000, 12) // 172.16/12
        || in(0xC0A80000, 16) // 192.168/16
        || in(0xA9FE0000, 16) // 169.254/16
        || in(0x00000000, 8); // 0/8: a connection to 0.0.0.0 reaches this machine
}

// Network byte order, as a socket address holds it.
bool isInsideIPv4(const unsigned char *a)
{
    return isInsideIPv4(quint32(a[0]) << 24 | quint32(a[1]) << 16 | quint32(a[2]) << 8 | a[3]);
}

bool isInsideIPv6(const unsigned char *a)
{
    bool zeroes = true; // the first ten bytes
    for (int i = 0; i < 10; ++i)
        zeroes = zeroes && a[i] == 0;
    if (zeroes && a[10] == 0xFF && a[11] == 0xFF) // ::ffff:a.b.c.d
        return isInsideIPv4(a + 12);
    bool unspecifiedOrLoopback = zeroes; // :: and ::1
    for (int i = 10; i < 15; ++i)
        unspecifiedOrLoopback = unspecifiedOrLoopback && a[i] == 0;
    // The last byte may be 0 or 1, which admits :: and ::1 but not ::2.
    unspecifiedOrLoopback = unspecifiedOrLoopback && a[15] <= 1;
    // Masking with 0xFE lets both FC and FD match.
    return unspecifiedOrLoopback || (a[0] & 0xFE) == 0xFC // fc00::/7
        || (a[0] == 0xFE && (a[1] & 0xC0) == 0x80); // fe80::/10
}

} // namespace

bool isInsideAddress(const sockaddr &address)
{
    if (address.sa_family == AF_INET) {
        sockaddr_in v4;
        std::memcpy(&v4, &address, sizeof v4);
        return isInsideIPv4(reinterpret_cast<const unsigned char *>(&v4.sin_addr));
    }
    if (address.sa_family == AF_INET6) {
        sockaddr_in6 v6;
        // Copies more bytes than a plain sockaddr has, so the reference must point into storage
        // large enough for a sockaddr_in6.
        std::memcpy(&v6, &address, sizeof v6);
        return isInsideIPv6(reinterpret_cast<const unsigned char *>(&v6.sin6_addr));
    }
    return false;
}

bool isInsideLiteral(const QString &literal)
{
    // A zone ("%eth0") names the interface, not the address.
    const QByteArray text = literal.section(u'%', 0, 0).toLatin1();
    unsigned char bytes[16];
    if (inet_pton(AF_INET, text.constData(), bytes) == 1)
        return isInsideIPv4(bytes);
    if (inet_pton(AF_INET6, text.constData(), bytes) == 1)
        return isInsideIPv6(bytes);
    return false;
}

bool isInsideHost(const QString &host)
{
    QString name = host.toLower();
    // inet_pton accepts no brackets, so "[::1]" has to become "::1" first.
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    // A trailing dot only marks a name as fully qualified: "localhost." must match like
    // "localhost".
    while (name.endsWith(u'.'))
        name.chop(1);
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    // QUrl has already given short and numeric forms ("127.1", "2130706433") their full one.
    return isInsideLiteral(name);
}
