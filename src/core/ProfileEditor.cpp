#include "core/ProfileEditor.h"

#include "core/ProfileGrammar.h"
#include "core/TextCodec.h"

using namespace ProfileGrammar;

namespace {

// A name, key or value must stay on its own line: a line break inside it would start new
// entries.
QString oneLine(QStringView text)
{
    QString line = text.toString();
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

} // namespace

ProfileEditor::ProfileEditor(QByteArray bytes)
{
    reset(std::move(bytes));
}

void ProfileEditor::reset(QByteArray bytes)
{
    m_bytes = std::move(bytes);
    m_utf8 = TextCodec::isUtf8(m_bytes);
    m_lines.clear();
    forEachLine(QByteArrayView(m_bytes), [&](const LineSpan &line) {
        m_lines.push_back({line.start, line.end, line.next});
    });
}

void ProfileEditor::set(const QString &section, const QString &key, const QString &value)
{
    const QString name = trimBlanks(QStringView(oneLine(section))).toString();
    const QString entryKey = trimBlanks(QStringView(oneLine(key))).toString();
    const QString entryValue = oneLine(value);
    QByteArray encodedValue;
    QByteArray newEntry;
    QByteArray headerLine;
    if (!encodeLine(entryValue, encodedValue) || !encodeLine(entryKey + u'=' + entryValue, newEntry)
        || !encodeLine(u'[' + name + u']', headerLine)) {
        becomeUtf8();
        set(section, key, value);
        return;
    }

    const Found found = find(name, entryKey);
    QByteArray out = m_bytes;
    if (found.entry >= 0) {
        const Line &line = m_lines[found.entry];
        const qsizetype valueStart = line.start + byteOffset(found.entry, found.valueStart);
        out.replace(valueStart, line.end - valueStart, encodedValue);
    } else if (found.section >= 0) {
        const qsizetype after = found.lastEntry >= 0 ? found.lastEntry : found.section;
        const Line &line = m_lines[after];
        QByteArray insert;
        if (line.next == line.end)
            insert += "\r\n";
        insert += newEntry + "\r\n";
        out.insert(line.next, insert);
    } else {
        if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
            out += "\r\n";
        out += headerLine + "\r\n" + newEntry + "\r\n";
    }
    if (out == m_bytes)
        return;
    if (!take(std::move(out))) {
        becomeUtf8();
        set(section, key, value);
    }
}

void ProfileEditor::remove(const QString &section, const QString &key)
{
    const Found found = find(section, key);
    if (found.entry < 0)
        return;
    const Line &line = m_lines[found.entry];
    QByteArray out = m_bytes;
    out.remove(line.start, line.next - line.start);
    if (!take(std::move(out))) {
        becomeUtf8();
        remove(section, key);
    }
}

void ProfileEditor::removeEverywhere(const QString &section, const QString &key)
{
    const QString wantedSection = wanted(section);
    const QString wantedKey = wanted(key);
    std::vector<qsizetype> doomed;
    bool inside = false;
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        const QString text = lineText(i);
        if (const auto name = sectionName(text)) {
            inside = folded(*name) == wantedSection;
            continue;
        }
        if (!inside)
            continue;
        if (const auto entry = entryOf(text); entry && sameKey(entry->key, wantedKey))
            doomed.push_back(i);
    }
    if (doomed.empty())
        return;
    QByteArray out = m_bytes;
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        const Line &line = m_lines[*it];
        out.remove(line.start, line.next - line.start);
    }
    if (!take(std::move(out))) {
        becomeUtf8();
        removeEverywhere(section, key);
    }
}

QString ProfileEditor::lineText(qsizetype index) const
{
    const Line &line = m_lines[index];
    const QByteArrayView bytes(m_bytes.constData() + line.start, line.end - line.start);
    QString text = m_utf8 ? TextCodec::decodeUtf8Exact(bytes) : TextCodec::decodeWindows1252(bytes);
    // The reader decodes the whole file, which drops only the file's own byte-order mark.
    if (index == 0 && m_utf8 && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

qsizetype ProfileEditor::byteOffset(qsizetype index, qsizetype chars) const
{
    if (!m_utf8)
        return chars;
    const qsizetype bom = (index == 0 && m_bytes.startsWith("\xEF\xBB\xBF")) ? 3 : 0;
    return bom + QStringView(lineText(index)).left(chars).toUtf8().size();
}

ProfileEditor::Found ProfileEditor::find(const QString &section, const QString &key) const
{
    Found found;
    const QString wantedSection = wanted(section);
    const QString wantedKey = wanted(key);
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        const QString text = lineText(i);
        if (const auto name = sectionName(text)) {
            if (found.section >= 0)
                break;
            if (folded(*name) == wantedSection)
                found.section = i;
            continue;
        }
        if (found.section < 0)
            continue;
        if (const auto entry = entryOf(text)) {
            found.lastEntry = i;
            if (sameKey(entry->key, wantedKey)) {
                found.entry = i;
                found.valueStart = entry->valueStart;
                break;
            }
        }
    }
    return found;
}

bool ProfileEditor::encodeLine(const QString &text, QByteArray &out) const
{
    if (m_utf8) {
        out = TextCodec::encode(text);
        return true;
    }
    return TextCodec::encodeWindows1252(text, out);
}

bool ProfileEditor::take(QByteArray out)
{
    // A Windows-1252 file whose edit removed its last byte that is not UTF-8 would be read as
    // UTF-8 afterwards, changing every other non-ASCII character in it.
    if (!m_utf8 && TextCodec::isUtf8(out))
        return false;
    reset(std::move(out));
    return true;
}

void ProfileEditor::becomeUtf8()
{
    reset(TextCodec::encode(TextCodec::decodeWindows1252(m_bytes)));
}
