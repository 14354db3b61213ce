#include "core/ProfileGrammar.h"

#include "core/TextTools.h"

namespace ProfileGrammar {

QString folded(QStringView text)
{
    // Names and keys are nearly always ASCII, where the general Unicode folding costs many
    // times the plain A-Z mapping.
    QString out = text.toString();
    char16_t *c = reinterpret_cast<char16_t *>(out.data());
    char16_t *const end = c + out.size();
    for (; c != end; ++c) {
        if (*c >= 0x80)
            return std::move(out).toCaseFolded();
        if (*c >= u'A' && *c <= u'Z')
            *c = char16_t(*c + (u'a' - u'A'));
    }
    return out;
}

QString wanted(QStringView name)
{
    return folded(trimBlanks(name));
}

bool sameKey(QStringView lineKey, const QString &wantedKey)
{
    if (lineKey.size() == wantedKey.size()) {
        qsizetype i = 0;
        for (; i < lineKey.size(); ++i) {
            char16_t c = lineKey[i].unicode();
            if (c >= 0x80)
                break;
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + (u'a' - u'A'));
            if (c != wantedKey[i].unicode())
                return false;
        }
        if (i == lineKey.size())
            return true;
    } else if (!lineKey.isEmpty() && !wantedKey.isEmpty() && lineKey.front().unicode() < 0x80
               && wantedKey.front().unicode() < 0x80) {
        // A general folding can change the length, but not of a key that starts in ASCII
        // and differs there.
        char16_t c = lineKey.front().unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        if (c != wantedKey.front().unicode())
            return false;
    }
    return folded(lineKey) == wantedKey;
}

QString readableValue(QStringView raw)
{
    QStringView v = trimBlanks(raw);
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    QStringView limited = v.left(kProfileValueLimit);
    // Never keep half of a character that needs two UTF-16 units.
    if (limited.size() == kProfileValueLimit && limited.back().isHighSurrogate())
        limited.chop(1);
    QString value = cutAtNul(limited);
    qsizetype end = value.size();
    while (end > 0 && value.at(end - 1) == u' ')
        --end;
    value.truncate(end);
    return value;
}

} // namespace ProfileGrammar
