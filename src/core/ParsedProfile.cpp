/*
 * Indexes the sections of a profile file once and then answers look-ups from the raw bytes. The
 * constructor notes where each section's name and body lie and chains sections whose folded names
 * share a hash. read() and readAscii() find the section, then the key through find(), and decode a
 * value only when it is needed. Sections and values are kept as offsets into m_bytes, which does
 * not change after construction. Names and keys must be folded the same way on both sides of a
 * comparison.
 */
#include "core/ParsedProfile.h"

#include "core/FoldedName.h"
#include "core/ProfileGrammar.h"
#include "core/TextCodec.h"

#include <climits>
#include <cstring>

using namespace ProfileGrammar;

namespace {

// A body this long is looked up through a table of its keys, made at its first read; shorter
// ones are scanned, which costs less than making a table for each of thousands of sections.
constexpr qsizetype kScanLimit = 2048;
constexpr QByteArrayView kBom("\xEF\xBB\xBF", 3);

} // namespace

// m_bytes is declared before m_utf8 and so is filled first; the encoding is judged from the
// member, not from the parameter that was moved away.
ParsedProfile::ParsedProfile(QByteArray bytes)
    : m_bytes(std::move(bytes))
    , m_utf8(TextCodec::isUtf8(m_bytes))
{
    // The lines of the text as decoded: a UTF-8 file's leading mark is no part of it.
    const qsizetype skip = m_utf8 && QByteArrayView(m_bytes).startsWith(kBom) ? kBom.size() : 0;
    const QByteArrayView all = QByteArrayView(m_bytes).sliced(skip);
    // Room for a section at each "[", which few other lines hold.
    qsizetype brackets = 0;
    for (const char *at = all.data(), *end = at + all.size();
         at != end && (at = static_cast<const char *>(std::memchr(at, '[', end - at))); ++at)
        ++brackets;
    m_sections.reserve(size_t(brackets));
    m_firstOfHash.reserve(brackets);
    Section *current = nullptr;
    forEachLine(all, [&](const LineSpan &line) {
        const auto name = sectionName(all.sliced(line.start, line.end - line.start));
        if (!name)
            return;
        // Line positions count from after the mark, section offsets from the start of m_bytes.
        // With the three-byte mark, a header at 10 in the text lies at 13.
        if (current)
            current->end = skip + line.start;
        // Until a new section is kept there is none to extend, so the lines under a repeated
        // header belong to no section.
        current = nullptr;
        const bool ascii = FoldedName::isAscii(*name);
        const QString folded = ascii ? QString() : ProfileGrammar::folded(decoded(*name));
        // Both hash functions must agree for the same name, since read() looks up by the folded
        // text what may have been stored by its ASCII bytes.
        const quint32 hash = ascii ? FoldedName::hashAscii(*name) : FoldedName::hash(folded);
        // One probe of the table: a new hash gets this section, 1 + its place.
        const qint32 at = qint32(m_sections.size());
        // The place plus one must still fit a qint32; sections beyond that are left out.
        if (at == INT_MAX - 1)
            return;
        // A hash not seen before gets 0 here, which is why places are stored plus one: 0 means no
        // section yet.
        qint32 &first = m_firstOfHash[hash];
        Section added;
        if (first != 0) {
            // A section seen before is not read again: its first occurrence wins.
            if (sectionFrom(first - 1, folded, ascii ? *name : QByteArrayView()))
                return;
            // The new section becomes the head of the chain. If place 0 holds the hash and place 7
            // gets it too, the table then says 8 and section 7 points to 0.
            added.nextSameHash = first - 1;
        }
        first = at + 1;
        added.nameStart = name->data() - m_bytes.constData();
        added.nameLength = name->size();
        added.begin = skip + line.end;
        added.end = added.begin;
        m_sections.push_back(added);
        // The pointer is used only before the next push_back(), which could move the sections.
        current = &m_sections.back();
    });
    // The last section has no header after it and runs to the end of the file.
    if (current)
        current->end = m_bytes.size();
}

QString ParsedProfile::decoded(QByteArrayView bytes) const
{
    return m_utf8 ? TextCodec::decodeUtf8Exact(bytes) : TextCodec::decodeWindows1252(bytes);
}

QByteArrayView ParsedProfile::view(qsizetype start, qsizetype length) const
{
    return QByteArrayView(m_bytes.constData() + start, length);
}

const ParsedProfile::Section *ParsedProfile::section(quint32 hash, QStringView folded,
                                                     QByteArrayView ascii) const
{
    const auto first = m_firstOfHash.constFind(hash);
    return first == m_firstOfHash.constEnd() ? nullptr : sectionFrom(*first - 1, folded, ascii);
}

const ParsedProfile::Section *ParsedProfile::sectionFrom(qsizetype first, QStringView folded,
                                                         QByteArrayView ascii) const
{
    // Different names can share a hash, so each one in the chain is compared in full; -1 ends the
    // chain.
    for (qsizetype at = first; at >= 0; at = m_sections[size_t(at)].nextSameHash) {
        const Section &s = m_sections[size_t(at)];
        const QByteArrayView name = view(s.nameStart, s.nameLength);
        // A name outside ASCII can only be compared folded, so a wanted name given as bytes is
        // folded here as well.
        if (!FoldedName::isAscii(name)) {
            const QString wanted = ascii.isNull()
                ? folded.toString()
                : ProfileGrammar::folded(QString::fromLatin1(ascii));
            if (ProfileGrammar::folded(decoded(name)) == wanted)
                return &s;
        } else if (!ascii.isNull()) {
            if (FoldedName::sameAscii(name, ascii))
                return &s;
        } else if (name.size() == folded.size()) {
            // The wanted name is folded already; an ASCII name folds by A-Z alone.
            qsizetype i = 0;
            while (i < name.size()
                   && QChar::toLower(char16_t(static_cast<unsigned char>(name[i])))
                       == folded[i].unicode())
                ++i;
            if (i == name.size())
                return &s;
        }
    }
    return nullptr;
}

QString ParsedProfile::read(QStringView sectionName, QStringView key) const
{
    const QString folded = wanted(sectionName);
    // The null byte view tells sectionFrom() that the wanted name is given only as folded text.
    const Section *s = section(FoldedName::hash(folded), folded, QByteArrayView());
    if (!s)
        return QString();
    const auto span = find(*s, wanted(key));
    if (!span)
        return QString();
    return readableValue(decoded(view(span->start, span->length)));
}

ParsedProfile::Value ParsedProfile::readAscii(QByteArrayView sectionName, const QString &wantedKey,
                                              qsizetype &cursor) const
{
    Value value;
    const QByteArrayView name = trimBlanks(sectionName);
    // Every kept section is the first of its name, so the one at the cursor is the answer
    // whenever its name is the wanted one.
    const Section *s = nullptr;
    if (cursor >= 0 && cursor < qsizetype(m_sections.size())) {
        const Section &next = m_sections[size_t(cursor)];
        if (FoldedName::sameAscii(view(next.nameStart, next.nameLength), name))
            s = &next;
    }
    if (!s)
        s = section(FoldedName::hashAscii(name), QStringView(), name);
    if (!s)
        return value;
    // The cursor moves on even when the key is missing, but stays put when the section is. Reading
    // several keys of one section therefore needs a look-up for each key after the first, unless
    // the caller sets the cursor back.
    cursor = (s - m_sections.data()) + 1;
    const auto span = find(*s, wantedKey);
    if (!span)
        return value;
    const QByteArrayView raw = view(span->start, span->length);
    // As readableValue() has it, on bytes that are their own text.
    QByteArrayView v = trimBlanks(raw);
    // The size check keeps a single quote character from counting as both the opening and the
    // closing one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    // Values that need decoding or cutting take the general way, from the raw bytes with their
    // quotes still on.
    if (v.size() > kProfileValueLimit || !FoldedName::isAscii(v) || v.contains('\0')) {
        value.text = readableValue(decoded(raw));
        value.isText = true;
        return value;
    }
    // Spaces before the closing quote go too: "abc  " in quotes gives abc.
    while (!v.isEmpty() && v.back() == ' ')
        v.chop(1);
    // This is a view into m_bytes, not a copy, so it must not be used after the profile's bytes
    // are gone.
    value.bytes = v;
    return value;
}

bool ParsedProfile::sameKey(QByteArrayView lineKey, const QString &wantedKey) const
{
    if (FoldedName::isAscii(lineKey)) {
        // With a wanted key in ASCII, a different length settles it. Otherwise the lengths prove
        // nothing here, and the folded texts are compared.
        if (lineKey.size() != wantedKey.size())
            return FoldedName::isAscii(wantedKey) ? false : folded(decoded(lineKey)) == wantedKey;
        // Only the line's key is lowered, so the wanted key must come folded: "Port" matches
        // "port" but not the other way round.
        for (qsizetype i = 0; i < lineKey.size(); ++i) {
            char16_t c = static_cast<unsigned char>(lineKey[i]);
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + (u'a' - u'A'));
            if (c != wantedKey[i].unicode())
                return false;
        }
        return true;
    }
    return folded(decoded(lineKey)) == wantedKey;
}

std::optional<ParsedProfile::ValueSpan> ParsedProfile::find(const Section &s,
                                                            const QString &wantedKey) const
{
    if (s.end - s.begin > kScanLimit)
        return findInTable(s, wantedKey);
    const QByteArrayView body = view(s.begin, s.end - s.begin);
    std::optional<ValueSpan> found;
    forEachLine(body, [&](const LineSpan &span) {
        // The return leaves only this line's call; the remaining lines are still visited but
        // skipped, so the first entry with the key wins.
        if (found)
            return;
        const QByteArrayView line = body.sliced(span.start, span.end - span.start);
        if (const auto entry = entryOf(line); entry && sameKey(entry->key, wantedKey)) {
            const QByteArrayView raw = line.sliced(entry->valueStart);
            // The offset counts from the start of m_bytes, not of the section's body, as view()
            // expects.
            found = ValueSpan {raw.data() - m_bytes.constData(), raw.size()};
        }
    });
    return found;
}

std::optional<ParsedProfile::ValueSpan> ParsedProfile::findInTable(const Section &s,
                                                                   const QString &wantedKey) const
{
    // The section's place is its key among the tables, so s must be an element of m_sections
    // itself and not a copy.
    const qsizetype at = &s - m_sections.data();
    auto table = m_keyTables.find(at);
    if (table == m_keyTables.end()) {
        // A const read fills this mutable table. It is built whole at the first look-up, so a
        // missing key costs no second scan.
        table = m_keyTables.insert(at, {});
        const QByteArrayView body = view(s.begin, s.end - s.begin);
        forEachLine(body, [&](const LineSpan &span) {
            const QByteArrayView line = body.sliced(span.start, span.end - span.start);
            if (const auto entry = entryOf(line)) {
                QString k = folded(decoded(entry->key));
                const QByteArrayView raw = line.sliced(entry->valueStart);
                // The first entry of a key is kept, as in find(), so a section's length does not
                // change which value is read.
                if (!table->contains(k))
                    table->insert(std::move(k),
                                  ValueSpan {raw.data() - m_bytes.constData(), raw.size()});
            }
        });
    }
    const auto it = table->constFind(wantedKey);
    if (it == table->constEnd())
        return std::nullopt;
    return *it;
}
