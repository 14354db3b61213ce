#include "core/JsonString.h"

#include <algorithm>

namespace {

char hexDigit(uint value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

void appendEscape(QByteArray &out, uint unit)
{
    out += "\\u";
    out += hexDigit((unit >> 12) & 0xf);
    out += hexDigit((unit >> 8) & 0xf);
    out += hexDigit((unit >> 4) & 0xf);
    out += hexDigit(unit & 0xf);
}

// Callers pass only codes from 0x80 up, as there is no one-byte form here. U+00E9 becomes c3 a9:
// 0xe9 >> 6 is 3, and its low six bits are 0x29.
void appendUtf8(QByteArray &out, uint code)
{
    if (code < 0x800) {
        out += char(0xc0 | (code >> 6));
    } else if (code < 0x10000) {
        out += char(0xe0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3f));
    } else {
        out += char(0xf0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3f));
        out += char(0x80 | ((code >> 6) & 0x3f));
    }
    out += char(0x80 | (code & 0x3f));
}

} // namespace

void JsonString::append(QByteArray &out, QStringView text, Style style)
{
    const bool strict = style == Style::Strict;
    out += '"';
    const char16_t *unit = text.utf16();
    const char16_t *end = unit + text.size();
    while (unit != end) {
        // A run of characters that go as they are (nearly all of an address) is copied at once.
        const char16_t *plain = unit;
        // DEL (0x7f) ends a run although Compact writes it as it is, because Strict has to escape
        // it.
        while (unit != end && *unit >= 0x20 && *unit < 0x7f && *unit != '"' && *unit != '\\')
            ++unit;
        if (unit != plain) {
            const qsizetype at = out.size();
            out.resize(at + (unit - plain));
            std::transform(plain, unit, out.data() + at, [](char16_t c) { return char(c); });
            if (unit == end)
                break;
        }
        const uint u = *unit++;
        // The continue in these cases goes on with the outer loop, past the general handling
        // below.
        switch (u) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '\b':
            out += "\\b";
            continue;
        case '\f':
            out += "\\f";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        if (u < 0x20 || (strict && (u == 0x7f || u == 0x2028 || u == 0x2029 || u == 0xfeff))) {
            appendEscape(out, u);
        } else if (u < 0x80) {
            out += char(u);
        } else if (QChar::isHighSurrogate(u) && unit != end && QChar::isLowSurrogate(*unit)) {
            // Two halves make one code: D83D DE00 is U+1F600, written as f0 9f 98 80. The second
            // half is consumed here so that it is not met again as a lone one.
            appendUtf8(out, QChar::surrogateToUcs4(char16_t(u), *unit));
            ++unit;
        } else if (QChar::isSurrogate(u)) {
            if (strict)
                appendUtf8(out, QChar::ReplacementCharacter);
            else
                appendEscape(out, u);
        } else {
            appendUtf8(out, u);
        }
    }
    out += '"';
}

QString JsonString::quoted(QStringView text, Style style)
{
    QByteArray bytes;
    bytes.reserve(text.size() + 2);
    append(bytes, text, style);
    // No surrogate half is ever written as UTF-8 above, so the bytes decode without loss.
    return QString::fromUtf8(bytes);
}
