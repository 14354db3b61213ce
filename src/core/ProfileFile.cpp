#include "core/ProfileFile.h"

#include "core/AtomicFile.h"
#include "core/TextCodec.h"
#include "core/TextTools.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// What tells one version of a file from another without reading it.
struct FileStamp {
    qint64 size = -1;
    qint64 modified = 0;
    qint64 changed = 0;
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp &) const = default;
};

qint64 nowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

// File times come from a coarse clock: two writes within one tick (or one second on file
// systems that keep whole seconds) can leave size, times and even the reused inode of a
// renamed file alike. A stamp is only trusted once the file is older than that tick.
bool isSettled(const FileStamp &stamp, qint64 readAt)
{
    const bool wholeSeconds = stamp.modified % 1000000000 == 0 && stamp.changed % 1000000000 == 0;
    const qint64 window = wholeSeconds ? qint64(2000000000) : qint64(50000000);
    return stamp.modified < readAt - window && stamp.changed < readAt - window;
}

std::optional<FileStamp> stampOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileStamp stamp;
    stamp.size = st.st_size;
    stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    return stamp;
#else
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    FileStamp stamp;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch();
    stamp.changed = info.metadataChangeTime().toMSecsSinceEpoch();
    return stamp;
#endif
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The name of a section line, or nothing when the line is not one.
std::optional<QStringView> sectionName(QStringView line)
{
    const QStringView t = trimBlanks(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return trimBlanks(t.sliced(1, close - 1));
}

struct Entry {
    QStringView key;
    qsizetype valueStart = 0; // in the line, after "=" and the blanks behind it
};

std::optional<Entry> entryOf(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    qsizetype valueStart = eq + 1;
    while (valueStart < line.size() && isBlank(line[valueStart]))
        ++valueStart;
    return Entry{trimBlanks(line.left(eq)), valueStart};
}

// Folds letter case in place; names and keys are nearly always ASCII, where the general
// Unicode folding costs many times the plain A-Z mapping.
QString folded(QString text)
{
    char16_t *c = reinterpret_cast<char16_t *>(text.data());
    char16_t *const end = c + text.size();
    for (; c != end; ++c) {
        if (*c >= 0x80)
            return std::move(text).toCaseFolded();
        if (*c >= u'A' && *c <= u'Z')
            *c = char16_t(*c + (u'a' - u'A'));
    }
    return text;
}

QString foldKey(QStringView text)
{
    return folded(text.toString());
}

// The value as a reader sees it: quotes dropped, cut to the limit and at a NUL, trailing
// spaces removed.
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

// Calls f(lineView) for each line, with CR LF, LF and a lone CR all ending a line.
template<typename F>
void forEachLine(QStringView text, F f)
{
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        f(text.sliced(pos, end - pos));
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            pos = end + 2;
        else
            pos = end + 1;
    }
}

// Letter case aside, is the key of a line the wanted key (already folded)?
bool sameKey(QStringView lineKey, const QString &wanted)
{
    if (lineKey.size() == wanted.size()) {
        qsizetype i = 0;
        for (; i < lineKey.size(); ++i) {
            char16_t c = lineKey[i].unicode();
            if (c >= 0x80)
                break;
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + (u'a' - u'A'));
            if (c != wanted[i].unicode())
                return false;
        }
        if (i == lineKey.size())
            return true;
    } else if (!lineKey.isEmpty() && !wanted.isEmpty() && lineKey.front().unicode() < 0x80
               && wanted.front().unicode() < 0x80) {
        // A general folding can change the length, but not of a key that starts in ASCII
        // and differs there.
        char16_t c = lineKey.front().unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        if (c != wanted.front().unicode())
            return false;
    }
    return foldKey(lineKey) == wanted;
}

// Where a raw value lies in the decoded text of its file.
struct ValueSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// The body of a section: from the end of its header line to the next header line.
struct SectionSpan {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// A body this long is looked up through a table of its keys, made at its first read; shorter
// ones are scanned, which costs less than making a table for each of thousands of sections.
constexpr qsizetype kScanLimit = 2048;

} // namespace

struct ParsedProfile {
    FileStamp stamp;
    bool settled = false; // the stamp alone tells whether the file changed
    QString text;
    QHash<QString, SectionSpan> sections; // folded name; the first section of a name
    mutable QHash<QString, QHash<QString, ValueSpan>> keyTables;

    std::optional<ValueSpan> find(const QString &section, const QString &key) const
    {
        const auto s = sections.constFind(foldKey(section));
        if (s == sections.constEnd())
            return std::nullopt;
        const QStringView body = QStringView(text).sliced(s->begin, s->end - s->begin);
        const QString wanted = foldKey(key);
        if (body.size() > kScanLimit)
            return findInTable(s.key(), body, wanted);
        std::optional<ValueSpan> found;
        forEachLine(body, [&](QStringView line) {
            if (found)
                return;
            if (const auto entry = entryOf(line); entry && sameKey(entry->key, wanted)) {
                const QStringView raw = line.sliced(entry->valueStart);
                found = ValueSpan{raw.data() - text.constData(), raw.size()};
            }
        });
        return found;
    }

private:
    std::optional<ValueSpan> findInTable(const QString &name, QStringView body,
                                         const QString &wanted) const
    {
        auto table = keyTables.find(name);
        if (table == keyTables.end()) {
            table = keyTables.insert(name, {});
            forEachLine(body, [&](QStringView line) {
                if (const auto entry = entryOf(line)) {
                    QString k = foldKey(entry->key);
                    const QStringView raw = line.sliced(entry->valueStart);
                    if (!table->contains(k))
                        table->insert(std::move(k), ValueSpan{raw.data() - text.constData(),
                                                             raw.size()});
                }
            });
        }
        const auto it = table->constFind(wanted);
        if (it == table->constEnd())
            return std::nullopt;
        return *it;
    }
};

namespace {

QHash<QString, std::shared_ptr<const ParsedProfile>> &cache()
{
    static QHash<QString, std::shared_ptr<const ParsedProfile>> files;
    return files;
}

constexpr qsizetype kCacheFiles = 64;

std::shared_ptr<ParsedProfile> parse(const QByteArray &bytes, const FileStamp &stamp)
{
    auto file = std::make_shared<ParsedProfile>();
    file->stamp = stamp;
    file->text = TextCodec::decode(bytes);
    const QChar *base = file->text.constData();
    SectionSpan *current = nullptr;
    forEachLine(file->text, [&](QStringView line) {
        const auto name = sectionName(line);
        if (!name)
            return;
        const qsizetype lineStart = line.data() - base;
        if (current)
            current->end = lineStart;
        current = nullptr;
        // A section seen before is not read again: its first occurrence wins.
        QString folded = foldKey(*name);
        if (!file->sections.contains(folded)) {
            const qsizetype begin = lineStart + line.size();
            current = &*file->sections.insert(std::move(folded), SectionSpan{begin, begin});
        }
    });
    if (current)
        current->end = file->text.size();
    return file;
}

std::shared_ptr<const ParsedProfile> cachedFile(const QString &path)
{
    auto &files = cache();
    const auto stamp = stampOf(path);
    if (!stamp) {
        files.remove(path);
        return nullptr;
    }
    auto it = files.find(path);
    if (it != files.end() && (*it)->settled && (*it)->stamp == *stamp)
        return *it;
    const qint64 readAt = nowNs();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        files.remove(path);
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    // The status taken after the read describes what was read when nobody wrote in between.
    const auto after = stampOf(path);
    if (files.size() >= kCacheFiles)
        files.clear();
    const bool whole = after && after->size == bytes.size();
    auto parsed = parse(bytes, whole ? *after : FileStamp{});
    parsed->settled = whole && isSettled(*after, readAt);
    files.insert(path, parsed);
    return parsed;
}

// A value or key must stay on its own line: a line break inside it would start new entries.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

struct Line {
    qsizetype start;   // first byte of the line
    qsizetype end;     // first byte of its line end (or the end of the file)
    qsizetype next;    // first byte of the following line
};

std::vector<Line> splitLines(const QByteArray &bytes)
{
    std::vector<Line> lines;
    qsizetype pos = 0;
    const qsizetype n = bytes.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < n)
            next += (bytes[next] == '\r' && next + 1 < n && bytes[next + 1] == '\n') ? 2 : 1;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

class ProfileEditor
{
public:
    explicit ProfileEditor(QByteArray bytes)
        : m_bytes(std::move(bytes))
        , m_utf8(TextCodec::isUtf8(m_bytes))
        , m_lines(splitLines(m_bytes))
    {
    }

    // Returns the new bytes, or nothing when the file stays as it is.
    std::optional<QByteArray> set(const QString &section, const QString &key, const QString &value)
    {
        QByteArray encodedValue;
        QByteArray newEntry;
        if (!encodeLine(value, encodedValue) || !encodeLine(key + u'=' + value, newEntry))
            return reencodedAsUtf8().set(section, key, value);

        const Found found = find(section, key);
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
            QByteArray headerLine;
            if (!encodeLine(u'[' + section + u']', headerLine))
                return reencodedAsUtf8().set(section, key, value);
            if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
                out += "\r\n";
            out += headerLine + "\r\n" + newEntry + "\r\n";
        }
        if (out == m_bytes)
            return std::nullopt;
        if (turnsIntoUtf8(out))
            return reencodedAsUtf8().set(section, key, value);
        return out;
    }

    std::optional<QByteArray> remove(const QString &section, const QString &key)
    {
        const Found found = find(section, key);
        if (found.entry < 0)
            return std::nullopt;
        const Line &line = m_lines[found.entry];
        QByteArray out = m_bytes;
        out.remove(line.start, line.next - line.start);
        if (turnsIntoUtf8(out))
            return reencodedAsUtf8().remove(section, key);
        return out;
    }

private:
    struct Found {
        qsizetype section = -1;
        qsizetype entry = -1;
        qsizetype lastEntry = -1;
        qsizetype valueStart = 0; // in characters of the entry's decoded line
    };

    QString lineText(qsizetype index) const
    {
        const Line &line = m_lines[index];
        const QByteArrayView bytes(m_bytes.constData() + line.start, line.end - line.start);
        QString text = m_utf8 ? TextCodec::decodeUtf8Exact(bytes) : TextCodec::decodeWindows1252(bytes);
        if (index == 0 && m_utf8 && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }

    // Bytes of the line's first `chars` characters.
    qsizetype byteOffset(qsizetype index, qsizetype chars) const
    {
        const QString text = lineText(index);
        const qsizetype bom = (index == 0 && m_utf8 && m_bytes.startsWith("\xEF\xBB\xBF")) ? 3 : 0;
        if (!m_utf8)
            return chars;
        return bom + QStringView(text).left(chars).toUtf8().size();
    }

    Found find(const QString &section, const QString &key) const
    {
        Found found;
        const QString wantedSection = foldKey(section);
        const QString wantedKey = foldKey(key);
        for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
            const QString text = lineText(i);
            if (const auto name = sectionName(text)) {
                if (found.section >= 0)
                    break;
                if (foldKey(*name) == wantedSection)
                    found.section = i;
                continue;
            }
            if (found.section < 0)
                continue;
            if (const auto entry = entryOf(text)) {
                found.lastEntry = i;
                if (foldKey(entry->key) == wantedKey) {
                    found.entry = i;
                    found.valueStart = entry->valueStart;
                    break;
                }
            }
        }
        return found;
    }

    bool encodeLine(const QString &text, QByteArray &out) const
    {
        if (m_utf8) {
            out = TextCodec::encode(text);
            return true;
        }
        return TextCodec::encodeWindows1252(text, out);
    }

    // A Windows-1252 file whose edit removed its last byte that is not UTF-8 would be read as
    // UTF-8 afterwards, changing every other non-ASCII character in it.
    bool turnsIntoUtf8(const QByteArray &out) const
    {
        return !m_utf8 && TextCodec::isUtf8(out);
    }

    // A Windows-1252 file that must take a character it cannot hold becomes UTF-8.
    ProfileEditor reencodedAsUtf8() const
    {
        return ProfileEditor(TextCodec::encode(TextCodec::decodeWindows1252(m_bytes)));
    }

    QByteArray m_bytes;
    bool m_utf8;
    std::vector<Line> m_lines;
};

std::optional<QByteArray> readAllBytes(const QString &path, bool &exists)
{
    QFile file(path);
    exists = file.exists();
    if (!exists)
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void store(const QString &path, const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return;
    AtomicFile::write(path, *bytes);
    cache().remove(path);
}

} // namespace

ProfileSnapshot::ProfileSnapshot(const QString &path)
    : m_file(cachedFile(path))
{
}

QString ProfileSnapshot::read(const QString &section, const QString &key) const
{
    if (!m_file)
        return QString();
    const auto span = m_file->find(section, key);
    if (!span)
        return QString();
    return readableValue(QStringView(m_file->text).sliced(span->start, span->length));
}

QString readProfileString(const QString &path, const QString &section, const QString &key)
{
    return ProfileSnapshot(path).read(section, key);
}

void writeProfileString(const QString &path, const QString &section, const QString &key,
                        const QString &value)
{
    bool exists = false;
    const auto bytes = readAllBytes(path, exists);
    if (!bytes)
        return;
    store(path, ProfileEditor(*bytes).set(oneLine(section), oneLine(key), oneLine(value)));
}

void writeProfileString(const QString &path, const QString &section, const QString &key)
{
    bool exists = false;
    const auto bytes = readAllBytes(path, exists);
    if (!bytes || !exists)
        return;
    store(path, ProfileEditor(*bytes).remove(section, key));
}

void clearProfileCache()
{
    cache().clear();
}
