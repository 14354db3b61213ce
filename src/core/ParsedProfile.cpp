#include "core/ParsedProfile.h"

#include "core/ProfileGrammar.h"

using namespace ProfileGrammar;

namespace {

// A body this long is looked up through a table of its keys, made at its first read; shorter
// ones are scanned, which costs less than making a table for each of thousands of sections.
constexpr qsizetype kScanLimit = 2048;

} // namespace

ParsedProfile::ParsedProfile(QString text)
    : m_text(std::move(text))
{
    const QStringView all(m_text);
    SectionSpan *current = nullptr;
    forEachLine(all, [&](const LineSpan &line) {
        const auto name = sectionName(all.sliced(line.start, line.end - line.start));
        if (!name)
            return;
        if (current)
            current->end = line.start;
        current = nullptr;
        // A section seen before is not read again: its first occurrence wins.
        QString key = folded(*name);
        if (!m_sections.contains(key))
            current = &*m_sections.insert(std::move(key), SectionSpan {line.end, line.end});
    });
    if (current)
        current->end = m_text.size();
}

QString ParsedProfile::read(QStringView section, QStringView key) const
{
    const auto span = find(section, key);
    if (!span)
        return QString();
    return readableValue(QStringView(m_text).sliced(span->start, span->length));
}

std::optional<ParsedProfile::ValueSpan> ParsedProfile::find(QStringView section,
                                                            QStringView key) const
{
    const auto s = m_sections.constFind(wanted(section));
    if (s == m_sections.constEnd())
        return std::nullopt;
    const QStringView body = QStringView(m_text).sliced(s->begin, s->end - s->begin);
    const QString wantedKey = wanted(key);
    if (body.size() > kScanLimit)
        return findInTable(s.key(), body, wantedKey);
    std::optional<ValueSpan> found;
    forEachLine(body, [&](const LineSpan &span) {
        if (found)
            return;
        const QStringView line = body.sliced(span.start, span.end - span.start);
        if (const auto entry = entryOf(line); entry && sameKey(entry->key, wantedKey)) {
            const QStringView raw = line.sliced(entry->valueStart);
            found = ValueSpan {raw.data() - m_text.constData(), raw.size()};
        }
    });
    return found;
}

std::optional<ParsedProfile::ValueSpan>
ParsedProfile::findInTable(const QString &section, QStringView body, const QString &key) const
{
    auto table = m_keyTables.find(section);
    if (table == m_keyTables.end()) {
        table = m_keyTables.insert(section, {});
        forEachLine(body, [&](const LineSpan &span) {
            const QStringView line = body.sliced(span.start, span.end - span.start);
            if (const auto entry = entryOf(line)) {
                QString k = folded(entry->key);
                const QStringView raw = line.sliced(entry->valueStart);
                if (!table->contains(k))
                    table->insert(std::move(k),
                                  ValueSpan {raw.data() - m_text.constData(), raw.size()});
            }
        });
    }
    const auto it = table->constFind(key);
    if (it == table->constEnd())
        return std::nullopt;
    return *it;
}
