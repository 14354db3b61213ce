/*
 * Writes UTF-16 text as a quoted JSON string in one pass, appending to the caller's bytes. The
 * value of each unit picks its form: ASCII is copied or escaped, larger values become two or three
 * UTF-8 bytes, and a surrogate pair becomes four.
 */
#include "record/JsonText.h"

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

} // namespace

void JsonText::appendString(QByteArray &out, QStringView text)
{
    out += '"';
    const char16_t *unit = text.utf16();
    const char16_t *end = unit + text.size();
    for (; unit != end; ++unit) {
        const uint u = *unit;
        if (u < 0x80) {
            switch (u) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20)
                    appendEscape(out, u);
                else
                    out += char(u);
            }
        } else if (u < 0x800) {
            // Five bits, then six: U+00E9 gives C3 A9.
            out += char(0xc0 | (u >> 6));
            out += char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && unit + 1 != end && QChar::isLowSurrogate(unit[1])) {
            // Two units make one code point: D83D DE00 is U+1F600 and gives F0 9F 98 80.
            const uint code = QChar::surrogateToUcs4(char16_t(u), unit[1]);
            // Takes the low half here, so the loop's own step goes past the whole pair.
            ++unit;
            out += char(0xf0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3f));
            out += char(0x80 | ((code >> 6) & 0x3f));
            out += char(0x80 | (code & 0x3f));
        } else if (QChar::isSurrogate(u)) {
            // Whole pairs were taken above, so only a lone half comes here.
            appendEscape(out, u);
        } else {
            // Four bits, then six and six: U+20AC gives E2 82 AC.
            out += char(0xe0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3f));
            out += char(0x80 | (u & 0x3f));
        }
    }
    out += '"';
}
