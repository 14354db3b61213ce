#include "core/WireAddress.h"

#include <QUrl>

#include <array>

namespace {

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The bytes a request line may not carry as they are: controls, space, non-ASCII and a few
// marks; '%' is looked at apart, as it may start an escape.
constexpr std::array<bool, 256> kEscaped = [] {
    std::array<bool, 256> escaped {};
    for (int c = 0; c < 256; ++c)
        escaped[size_t(c)] = c <= 0x20 || c >= 0x7F;
    for (const char c : {'"', '<', '>', '\\', '^', '`', '{', '|', '}'})
        escaped[uchar(c)] = true;
    return escaped;
}();

} // namespace

qsizetype serverPartEnd(const QByteArray &address)
{
    const char *data = address.constData();
    const qsizetype size = address.size();
    const qsizetype authority = address.indexOf("//");
    qsizetype end = authority < 0 ? 0 : authority + 2;
    while (end < size && data[end] != '/' && data[end] != '?' && data[end] != '#')
        ++end;
    return end;
}

QByteArray wireAddress(const QByteArray &address)
{
    static const char hex[] = "0123456789ABCDEF";
    const char *data = address.constData();
    const qsizetype size = address.size();
    const qsizetype from = serverPartEnd(address);
    QByteArray out;
    qsizetype copied = 0; // bytes of the address already in out
    for (qsizetype i = from; i < size; ++i) {
        const auto c = uchar(data[i]);
        const bool escape =
            c == '%' ? i + 2 >= size || !isHex(data[i + 1]) || !isHex(data[i + 2]) : kEscaped[c];
        if (!escape)
            continue;
        if (copied == 0)
            out.reserve(size + 16);
        out.append(data + copied, i - copied);
        const char escaped[3] = {'%', hex[c >> 4], hex[c & 0xF]};
        out.append(escaped, 3);
        copied = i + 1;
    }
    // Most addresses arrive encoded already and are sent without a copy.
    if (copied == 0)
        return address;
    out.append(data + copied, size - copied);
    return out;
}

bool isWebAddress(QStringView address)
{
    const QByteArray wire = wireAddress(address.trimmed().toUtf8());
    const QUrl server = QUrl::fromEncoded(wire.left(serverPartEnd(wire)), QUrl::TolerantMode);
    const QString scheme = server.scheme().toLower();
    return server.isValid() && !server.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool hasWebScheme(QStringView address)
{
    const QStringView trimmed = address.trimmed();
    return trimmed.startsWith(u"http:", Qt::CaseInsensitive)
        || trimmed.startsWith(u"https:", Qt::CaseInsensitive);
}
