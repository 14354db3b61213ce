#pragma once

#include <QString>
#include <QStringView>

#include <optional>

inline constexpr int kProfileValueLimit = 254;

// The line grammar of profile (INI) files, shared by the reader and the editor so that both
// see the same sections, keys and values.
//
// Lines end at CR LF, LF or a lone CR. A section line is "[" name "]" with blanks around it;
// its name runs to the last "]". Any other line with "=" is an entry: the key is the text
// before the first "=", the value the rest. Blanks (space, tab, CR, LF, VT, FF and 0x1A)
// around names, keys and values are not part of them, neither in the file nor as the caller
// passes them. Names and keys compare without letter case.
namespace ProfileGrammar {

inline bool isBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x1A;
}

inline char16_t unitOf(QChar c)
{
    return c.unicode();
}
inline char16_t unitOf(char c)
{
    return static_cast<unsigned char>(c);
}

// Every mark of the grammar is ASCII, which UTF-8 and Windows-1252 keep as it is, so the
// functions below find the same places in a file's bytes as in its decoded text.
template <typename View> View trimBlanks(View text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(unitOf(text[begin])))
        ++begin;
    while (end > begin && isBlank(unitOf(text[end - 1])))
        --end;
    return text.sliced(begin, end - begin);
}

// The name of a section line, or nothing when the line is not one.
template <typename View> std::optional<View> sectionName(View line)
{
    qsizetype begin = 0;
    while (begin < line.size() && isBlank(unitOf(line[begin])))
        ++begin;
    if (begin == line.size() || unitOf(line[begin]) != u'[')
        return std::nullopt;
    qsizetype close = line.size() - 1;
    while (close > begin && unitOf(line[close]) != u']')
        --close;
    if (close <= begin)
        return std::nullopt;
    return trimBlanks(line.sliced(begin + 1, close - begin - 1));
}

template <typename View> struct BasicEntry {
    View key;
    qsizetype valueStart = 0; // in the line, after "=" and the blanks behind it
};
using Entry = BasicEntry<QStringView>;

// The key and where the value starts, or nothing when the line is no entry.
template <typename View> std::optional<BasicEntry<View>> entryOf(View line)
{
    qsizetype eq = 0;
    while (eq < line.size() && unitOf(line[eq]) != u'=')
        ++eq;
    if (eq == line.size())
        return std::nullopt;
    qsizetype valueStart = eq + 1;
    while (valueStart < line.size() && isBlank(unitOf(line[valueStart])))
        ++valueStart;
    return BasicEntry<View> {trimBlanks(line.first(eq)), valueStart};
}

// Where a line lies in its text: [start, end) is the line, next is the start of the following one.
struct LineSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

// Calls f(LineSpan) for each line of a text or of bytes (CR and LF are the same in both).
template <typename View, typename F> void forEachLine(View text, F f)
{
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        qsizetype next = end;
        if (next < n)
            next += (text[next] == u'\r' && next + 1 < n && text[next + 1] == u'\n') ? 2 : 1;
        f(LineSpan {pos, end, next});
        pos = next;
    }
}

// A name or key with its letter case folded, as lookups compare them.
QString folded(QStringView text);

// A section name or key as the caller passes it, made ready for comparing: trimmed and folded.
QString wanted(QStringView name);

// Letter case aside, is the key of a line the wanted key (from wanted())?
bool sameKey(QStringView lineKey, const QString &wantedKey);

// The value as a reader sees it: blanks around it and one pair of matching quotes dropped,
// cut to the limit and at a NUL, trailing spaces removed.
QString readableValue(QStringView raw);

} // namespace ProfileGrammar
