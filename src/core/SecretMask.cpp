#include "core/SecretMask.h"

#include <QByteArray>
#include <QStringView>

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Tries of both readings of an ambiguous "%25" on one path, at most.
constexpr int kMaxDepth = 16;

// The secret's bytes as a server decodes them: escapes resolved, '+' a space.
QByteArray decoded(const QString &encoded)
{
    const QByteArray bytes = encoded.toUtf8();
    // Never longer than the encoded form: written in place, then cut to its length.
    QByteArray out(bytes.size(), Qt::Uninitialized);
    char *to = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '%' && i + 2 < bytes.size() && hexValue(QChar(bytes.at(i + 1))) >= 0
            && hexValue(QChar(bytes.at(i + 2))) >= 0) {
            *to++ = char(hexValue(QChar(bytes.at(i + 1))) * 16 + hexValue(QChar(bytes.at(i + 2))));
            i += 2;
        } else {
            *to++ = c == '+' ? ' ' : c;
        }
    }
    out.truncate(to - out.constData());
    return out;
}

// Where in text, from `at`, the secret's bytes from `k` on end when each character of text
// stands for itself (its UTF-8 bytes), an escape for its byte, or '+' for a space; -1 when they
// do not stand there.
qsizetype matchEnd(QStringView text, qsizetype at, const QByteArray &secret, qsizetype k,
                   int depth = 0)
{
    while (k < secret.size()) {
        if (at >= text.size())
            return -1;
        const QChar c = text.at(at);
        const auto want = uchar(secret.at(k));
        if (c == u'%' && at + 2 < text.size() && hexValue(text.at(at + 1)) >= 0
            && hexValue(text.at(at + 2)) >= 0) {
            const int byte = hexValue(text.at(at + 1)) * 16 + hexValue(text.at(at + 2));
            // "%25" may also be a literal '%' followed by "25", when the secret goes on so.
            const bool literalToo =
                want == '%' && QByteArrayView(secret).sliced(k).startsWith("%25");
            if (byte == want && !(literalToo && depth < kMaxDepth)) {
                at += 3;
                ++k;
                continue;
            }
            if (byte == want) {
                const qsizetype end = matchEnd(text, at + 3, secret, k + 1, depth + 1);
                if (end >= 0)
                    return end;
            }
        }
        if (c == u'+' && want == ' ') {
            ++at;
            ++k;
            continue;
        }
        if (c.unicode() < 0x80) {
            if (c.unicode() != want)
                return -1;
            ++at;
            ++k;
            continue;
        }
        // A character beyond ASCII: all of its UTF-8 bytes must follow in the secret.
        if (want < 0x80)
            return -1;
        const qsizetype units = c.isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.sliced(at, units).toUtf8();
        if (secret.size() - k < bytes.size()
            || QByteArrayView(secret).sliced(k, bytes.size()) != bytes)
            return -1;
        at += units;
        k += bytes.size();
    }
    return at;
}

} // namespace

QString maskSecret(QString text, const QString &encodedSecret, const QString &mask)
{
    if (encodedSecret.isEmpty() || text.isEmpty())
        return text;
    const QByteArray secret = decoded(encodedSecret);
    if (secret.isEmpty())
        return text;
    // The secret as sent, first: most echoes are of that form, and it needs no decoding.
    text.replace(encodedSecret, mask);
    // Only a character that can stand for the secret's first byte can start it: that byte
    // itself, an escape, '+' for a space, or a character beyond ASCII.
    const auto first = char16_t(uchar(secret.at(0)));
    const auto mayStart = [first](char16_t c) {
        return c == first || c == u'%' || c == u'+' || c >= 0x80;
    };
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (!mayStart(text.at(i).unicode())) {
            ++i;
            continue;
        }
        const qsizetype end = matchEnd(text, i, secret, 0);
        if (end <= i) {
            ++i;
            continue;
        }
        out.append(QStringView(text).sliced(copied, i - copied)).append(mask);
        copied = i = end;
    }
    if (copied == 0)
        return text;
    out.append(QStringView(text).sliced(copied));
    return out;
}
