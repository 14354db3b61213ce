// The client's pure address and header handling on arbitrary bytes: the wire form carries no
// byte a request line may not and is its own fixed point, the address checks agree with each
// other, header lines parse to sane values, and a masked text no longer holds the secret.
#include "SanitizerOptions.h"
#include "core/AddressRange.h"
#include "core/HeaderLine.h"
#include "core/InetProxy.h"
#include "core/SecretMask.h"
#include "core/WireAddress.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #cond);                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// No byte after the server part that a request line may not carry, and every '%' an escape.
void checkWireForm(const QByteArray &wire)
{
    for (qsizetype i = serverPartEnd(wire); i < wire.size(); ++i) {
        const auto c = uchar(wire.at(i));
        FUZZ_CHECK(c > 0x20 && c < 0x7F);
        FUZZ_CHECK(!QByteArrayView("\"<>\\^`{|}").contains(char(c)));
        if (c == '%')
            FUZZ_CHECK(i + 2 < wire.size() && isHex(wire.at(i + 1)) && isHex(wire.at(i + 2)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    const QByteArray wire = wireAddress(input);
    FUZZ_CHECK(wire.left(serverPartEnd(wire)) == input.left(serverPartEnd(input)));
    checkWireForm(wire);
    FUZZ_CHECK(wireAddress(wire) == wire);

    const QString text = QString::fromUtf8(input);
    if (isWebAddress(text)) {
        const QByteArray sent = wireAddress(text.trimmed().toUtf8());
        const QUrl server = QUrl::fromEncoded(sent.left(serverPartEnd(sent)), QUrl::TolerantMode);
        FUZZ_CHECK(!server.host().isEmpty());
        // An address literal inside is a host inside.
        if (isInsideLiteral(server.host()))
            FUZZ_CHECK(isInsideHost(server.host()));
    }

    QString host;
    quint16 port = 0;
    if (parseProxy(text, host, port))
        FUZZ_CHECK(!host.isEmpty() && port != 0);

    const HeaderLine line = HeaderLine::parse(input);
    FUZZ_CHECK(line.status == 0 || (line.status >= 100 && line.status <= 999));
    FUZZ_CHECK(line.kind == HeaderLine::Kind::Status || line.status == 0);
    FUZZ_CHECK(!line.value.contains('\n') || line.kind == HeaderLine::Kind::Other
               || input.indexOf('\n') < input.size() - 1);

    // The first line is the secret as sent, the rest a text that may echo it.
    const qsizetype cut = text.indexOf(u'\n');
    if (cut > 0) {
        const QString secret = text.left(cut);
        const QString masked = maskSecret(text.mid(cut + 1), secret, QStringLiteral("*"));
        if (!secret.contains(u'*'))
            FUZZ_CHECK(!masked.contains(secret));
    }
    return 0;
}
