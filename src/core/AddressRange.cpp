#include "core/AddressRange.h"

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

} // namespace

bool isInsideAddress(const QHostAddress &address)
{
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return isInsideIPv4(address.toIPv4Address());
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        return isInsideIPv4(v4);
    const Q_IPV6ADDR a = address.toIPv6Address();
    bool unspecifiedOrLoopback = true; // :: and ::1
    for (int i = 0; i < 15; ++i)
        unspecifiedOrLoopback = unspecifiedOrLoopback && a[i] == 0;
    unspecifiedOrLoopback = unspecifiedOrLoopback && a[15] <= 1;
    return unspecifiedOrLoopback || (a[0] & 0xFE) == 0xFC // fc00::/7
        || (a[0] == 0xFE && (a[1] & 0xC0) == 0x80); // fe80::/10
}

bool isInsideHost(const QString &host)
{
    QString name = host.toLower();
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    while (name.endsWith(u'.'))
        name.chop(1);
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    // QUrl has already given short and numeric forms ("127.1", "2130706433") their full one.
    QHostAddress address;
    return address.setAddress(name) && isInsideAddress(address);
}
