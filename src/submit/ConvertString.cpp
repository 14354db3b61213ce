/*
 * Encodes a string in one pass: escapeOf() looks up the replacement for a UTF-16 unit, and
 * convertString() appends that text or, when there is none, the unit itself.
 */
#include "submit/ConvertString.h"

namespace {

// The escape of one character, or nullptr when it is copied as it is.
const char16_t *escapeOf(char16_t c)
{
    switch (c) {
    case u'~':
        return u"%7E";
    case u'!':
        return u"%21";
    case u'#':
        return u"%23";
    case u'$':
        return u"%24";
    // The percent sign is escaped too, so a second pass changes the text again: "%20" becomes
    // "%2520". A value must go through the encoder once only.
    case u'%':
        return u"%25";
    case u'^':
        return u"%5E";
    case u'&':
        return u"%26";
    case u'(':
        return u"%28";
    case u')':
        return u"%29";
    case u'+':
        return u"%2B";
    case u'`':
        return u"%60";
    case u'=':
        return u"%3D";
    case u'{':
        return u"%7B";
    case u'}':
        return u"%7D";
    case u'|':
        return u"%7C";
    case u'[':
        return u"%5B";
    case u']':
        return u"%5D";
    case u'\\':
        return u"%5C";
    case u':':
        return u"%3A";
    case u'\'':
        return u"%27";
    case u'"':
        return u"%27"; // engines have always received the apostrophe's code here
    case u';':
        return u"%3B";
    case u'<':
        return u"%3C";
    case u'>':
        return u"%3E";
    case u'?':
        return u"%3F";
    case u',':
        return u"%2C";
    case u'/':
        return u"%2F";
    // A literal plus has its own escape above, which keeps it apart from an encoded space: "a +b"
    // gives "a+%2Bb".
    case u' ':
        return u"+";
    default:
        return nullptr;
    }
}

} // namespace

QString convertString(const QString &sMyString)
{
    QString result;
    // Room for the unescaped length only; each percent escape adds two characters.
    result.reserve(sMyString.size());
    for (const QChar ch : sMyString) {
        if (const char16_t *escape = escapeOf(ch.unicode()))
            result.append(QStringView(escape));
        else
            result.append(ch);
    }
    return result;
}
