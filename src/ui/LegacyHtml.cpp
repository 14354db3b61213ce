/*
 * Rewrites loose colour values inside the tags of a page. forView walks the text once, skips
 * comments, steps through each opening tag attribute by attribute and hands colour values to
 * colourValue. The output is built in pieces: copied marks how far the page has already been taken
 * into out, so text between two changed values is carried over as it stands.
 */
#include "ui/LegacyHtml.h"

#include <QColor>

namespace LegacyHtml {

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isColourAttribute(QStringView name)
{
    static const char *const names[] = {"bgcolor", "color", "text",       "link",
                                        "vlink",   "alink", "bordercolor"};
    for (const char *known : names) {
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString colourValue(QStringView value)
{
    // The rules browsers follow for a legacy colour value.
    QString text = value.trimmed().toString();
    if (text.isEmpty() || text.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0)
        return QString();
    if (!text.startsWith(u'#') && QColor::isValidColorName(text))
        return QColor::fromString(text).name();
    // Short form, each digit doubled: #fa3 becomes #ffaa33.
    if (text.size() == 4 && text.startsWith(u'#') && isHexDigit(text[1]) && isHexDigit(text[2])
        && isHexDigit(text[3])) {
        return QStringLiteral("#%1%1%2%2%3%3").arg(text[1], text[2], text[3]).toLower();
    }
    text.truncate(128);
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    for (QChar &c : text) {
        if (!isHexDigit(c))
            c = u'0';
    }
    // Zeros are added until three equal parts are possible. "xyz12" has become 00012, is padded to
    // 000120 and gives #000120.
    while (text.isEmpty() || text.size() % 3 != 0)
        text += u'0';
    qsizetype length = text.size() / 3;
    QString parts[3] = {text.mid(0, length), text.mid(length, length), text.mid(2 * length)};
    if (length > 8) {
        for (QString &part : parts)
            part = part.right(8);
        length = 8;
    }
    // Leading zeros go only while all three parts have one, which keeps their proportions:
    // #001002003 splits into 001, 002, 003 and ends as #010203, where plain cutting to two digits
    // would give black.
    while (length > 2 && parts[0][0] == u'0' && parts[1][0] == u'0' && parts[2][0] == u'0') {
        for (QString &part : parts)
            part.remove(0, 1);
        --length;
    }
    QString colour = QStringLiteral("#");
    // One-digit parts are padded on the left, so "12f" gives #01020f.
    for (const QString &part : parts)
        colour += part.left(2).rightJustified(2, u'0');
    return colour.toLower();
}

QString forView(const QString &html)
{
    QString out;
    out.reserve(html.size() + 16);
    const qsizetype n = html.size();
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < n) {
        if (html[i] != u'<') {
            ++i;
            continue;
        }
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            // A comment that never closes reaches to the end of the page.
            i = end < 0 ? n : end + 3;
            continue;
        }
        ++i;
        // Only a letter after "<" opens a tag here; closing tags, a doctype or a bare "<" pass as
        // text.
        if (i >= n || !html[i].isLetter())
            continue;
        while (i < n && !isBlank(html[i]) && html[i] != u'>' && html[i] != u'/')
            ++i;
        // The attributes of one tag, up to its ">".
        while (i < n && html[i] != u'>') {
            if (isBlank(html[i]) || html[i] == u'/') {
                ++i;
                continue;
            }
            const qsizetype nameStart = i;
            while (i < n && !isBlank(html[i]) && html[i] != u'>' && html[i] != u'='
                   && html[i] != u'/')
                ++i;
            const QStringView name = QStringView(html).mid(nameStart, i - nameStart);
            // The name is empty only at a stray "="; stepping over it keeps the loop from standing
            // still.
            if (nameStart == i)
                ++i;
            qsizetype j = i;
            while (j < n && isBlank(html[j]))
                ++j;
            // An attribute without a value: i is still just behind its name, and the next pass
            // skips the blanks.
            if (j >= n || html[j] != u'=')
                continue;
            ++j;
            while (j < n && isBlank(html[j]))
                ++j;
            qsizetype valueStart = j;
            qsizetype valueEnd = j;
            qsizetype after = j;
            if (j < n && (html[j] == u'"' || html[j] == u'\'')) {
                const qsizetype close = html.indexOf(html[j], j + 1);
                // A quote that never closes: the rest of the page stays as it is.
                if (close < 0) {
                    i = n;
                    break;
                }
                valueStart = j + 1;
                valueEnd = close;
                after = close + 1;
            } else {
                // An unquoted value ends at a blank or ">", so a "/" belongs to it.
                while (after < n && !isBlank(html[after]) && html[after] != u'>')
                    ++after;
                valueEnd = after;
            }
            i = after;
            if (!isColourAttribute(name))
                continue;
            const QStringView value = QStringView(html).mid(valueStart, valueEnd - valueStart);
            const QString colour = colourValue(value);
            // A value already in the lower-case long form keeps its own quotes and spacing.
            if (colour.isEmpty() || colour == value)
                continue;
            // The whole "= value" part, blanks and quotes included, becomes ="#rrggbb".
            out += QStringView(html).mid(copied, nameStart + name.size() - copied);
            // For example, bgcolor= FFFFF0 becomes bgcolor="#fffff0", and copied moves past the
            // old value so that it is not written again.
            out += QStringLiteral("=\"") + colour + u'"';
            copied = after;
        }
    }
    out += QStringView(html).mid(copied);
    return out;
}

} // namespace LegacyHtml
