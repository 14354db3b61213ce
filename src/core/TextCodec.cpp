#include "core/TextCodec.h"

#include "core/FileBytes.h"
#include "core/FoldedName.h"

#include <QStringDecoder>

#include <array>

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five bytes the code page leaves undefined map to the
// C1 control of the same value, as browsers do.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr QByteArrayView kBom("\xEF\xBB\xBF", 3);

bool isAscii(QByteArrayView bytes)
{
    return FoldedName::isAscii(bytes);
}

// The decoder's default drops a byte-order mark at the start of every piece it is given, so a
// line that starts with U+FEFF would read differently alone and in its file. Only the file's
// own leading mark is dropped, by the callers.
QStringDecoder exactUtf8Decoder()
{
    return QStringDecoder(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless
                              | QStringDecoder::Flag::ConvertInitialBom);
}

} // namespace

namespace TextCodec {

bool isUtf8(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return true;
    // In pieces through one buffer, so a large file is not decoded whole just to be checked.
    // A piece ends before a byte that starts a character, so no sequence is cut in two.
    constexpr qsizetype kPiece = 64 * 1024;
    QString buffer;
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = qMin(at + kPiece, bytes.size());
        while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
            ++end;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QByteArrayView piece = bytes.sliced(at, end - at);
        buffer.resize(decoder.requiredSpace(piece.size()));
        decoder.appendToBuffer(buffer.data(), piece);
        if (decoder.hasError())
            return false;
        at = end;
    }
    return true;
}

QString decodeUtf8Exact(QByteArrayView bytes)
{
    return exactUtf8Decoder().decode(bytes);
}

QString decodeUtf8(QByteArrayView bytes)
{
    if (bytes.startsWith(kBom))
        bytes = bytes.sliced(kBom.size());
    return decodeUtf8Exact(bytes);
}

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHighControls[b - 0x80]) : QChar(b);
    }
    return text;
}

QString decode(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder = exactUtf8Decoder();
    QString text = decoder.decode(bytes.startsWith(kBom) ? bytes.sliced(kBom.size()) : bytes);
    if (!decoder.hasError())
        return text;
    return decodeWindows1252(bytes);
}

QByteArray encode(QStringView text)
{
    return text.toUtf8();
}

bool encodeWindows1252(QStringView text, QByteArray &out)
{
    out.clear();
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        bool found = false;
        for (std::size_t i = 0; i < kHighControls.size(); ++i) {
            if (kHighControls[i] == u) {
                out.append(static_cast<char>(0x80 + i));
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

std::optional<QString> readTextFile(const QString &path)
{
    const std::optional<QByteArray> bytes = FileBytes::read(path);
    if (!bytes)
        return std::nullopt;
    return decode(*bytes);
}

} // namespace TextCodec
