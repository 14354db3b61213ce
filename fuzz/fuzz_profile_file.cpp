// Feeds arbitrary bytes to the profile-file reader and writer and checks what must always hold:
// values read stay within their limits, the cache agrees with a fresh parse, a written value is
// read back, and a write or a removal changes one line and no other entry.

#include "SanitizerOptions.h"
#include "core/ProfileCache.h"
#include "core/ProfileEditor.h"
#include "core/ProfileFile.h"
#include "core/TextCodec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #cond);                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

using Pair = std::pair<QString, QString>;

const QString &filePath()
{
    static const QString path = [] {
        const QString dir = QDir::tempPath() + QStringLiteral("/fuzz_profile_%1").arg(::getpid());
        QDir().mkpath(dir);
        return dir + QStringLiteral("/p.ini");
    }();
    return path;
}

// The blanks around names, keys and values: space, tab, CR, LF, VT, FF and 0x1A.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'
        || c == QChar(0x1A);
}

QStringView trimBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// Section names and keys that occur in the text, so that lookups hit real entries.
std::vector<Pair> namesIn(const QString &text)
{
    QStringList sections {QStringLiteral("s")};
    QStringList keys {QStringLiteral("k")};
    qsizetype pos = 0;
    while (pos < text.size() && (sections.size() < 3 || keys.size() < 3)) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = QStringView(text).sliced(pos, end - pos);
        const QStringView t = trimBlanks(line);
        // A section name runs to the last "]" of its line.
        const qsizetype close = t.lastIndexOf(u']');
        if (t.startsWith(u'[') && close > 0) {
            if (sections.size() < 3)
                sections << trimBlanks(t.sliced(1, close - 1)).toString();
        } else if (const qsizetype eq = line.indexOf(u'='); eq >= 0 && keys.size() < 3) {
            keys << trimBlanks(line.left(eq)).toString();
        }
        pos = (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n') ? end + 2
                                                                                      : end + 1;
    }
    std::vector<Pair> pairs;
    for (const QString &s : sections)
        for (const QString &k : keys)
            pairs.emplace_back(s, k);
    return pairs;
}

bool samePair(const Pair &a, const Pair &b)
{
    return a.first.compare(b.first, Qt::CaseInsensitive) == 0
        && a.second.compare(b.second, Qt::CaseInsensitive) == 0;
}

void checkReadable(const QString &value)
{
    FUZZ_CHECK(value.size() <= kProfileValueLimit);
    FUZZ_CHECK(!value.contains(QChar(0)));
    FUZZ_CHECK(!value.endsWith(u' '));
}

QByteArray fileBytes()
{
    QFile file(filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stretch of the old bytes that differs from the new ones holds no line end: one line
// changed in place, or lines were only inserted or removed whole.
void checkOneLineChanged(const QByteArray &before, const QByteArray &after, bool removal)
{
    // A Windows-1252 file that became UTF-8 changed all over, as intended.
    if (!TextCodec::isUtf8(before) && TextCodec::isUtf8(after))
        return;
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QByteArray oldMiddle = before.sliced(prefix, before.size() - prefix - suffix);
    const QByteArray newMiddle = after.sliced(prefix, after.size() - prefix - suffix);
    if (removal) {
        FUZZ_CHECK(newMiddle.isEmpty());
    } else {
        FUZZ_CHECK(!oldMiddle.contains('\r') && !oldMiddle.contains('\n'));
    }
}

// Each input is a new file, written here and dropped from the cache; from then on only the
// program's own writes change it, and they drop what is cached. A clock an hour ahead lets the
// cache trust a file's stamp at once, so that each check reads a parse kept rather than the
// file again, as the program does with files older than a clock tick.
void useSettledCache()
{
    static const bool once = [] {
        profileCache().setClock([] {
            using namespace std::chrono;
            return duration_cast<nanoseconds>((system_clock::now() + hours(1)).time_since_epoch())
                .count();
        });
        return true;
    }();
    (void)once;
    clearProfileCache();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString &path = filePath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(input) != input.size())
            return 0;
    }
    useSettledCache();

    const std::vector<Pair> pairs = namesIn(TextCodec::decode(input));
    std::vector<QString> values;
    for (const Pair &p : pairs) {
        values.push_back(readProfileString(path, p.first, p.second));
        checkReadable(values.back());
    }
    clearProfileCache();
    for (std::size_t i = 0; i < pairs.size(); ++i)
        FUZZ_CHECK(readProfileString(path, pairs[i].first, pairs[i].second) == values[i]);

    // A value from an alphabet the reader gives back unchanged.
    static const char alphabet[] = "abcXYZ019_.-";
    const size_t h = qHash(input);
    QString value;
    for (size_t n = 1 + h % 16, x = h; n > 0; --n, x /= 7)
        value += QChar(alphabet[x % (sizeof alphabet - 1)]);
    const Pair target = pairs[(h >> 8) % pairs.size()];

    writeProfileString(path, target.first, target.second, value);
    const QByteArray written = fileBytes();
    FUZZ_CHECK(readProfileString(path, target.first, target.second) == value);
    checkOneLineChanged(input, written, false);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (!samePair(pairs[i], target))
            FUZZ_CHECK(readProfileString(path, pairs[i].first, pairs[i].second) == values[i]);
    }

    // Each edit is a whole rewrite of the file: the three that remove run for every other
    // input, chosen by its hash, so that the fuzzer's mutations still meet all of them.
    if ((h >> 4) & 1)
        return 0;
    writeProfileString(path, target.first, target.second);
    const QByteArray removed = fileBytes();
    checkOneLineChanged(written, removed, true);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (!samePair(pairs[i], target))
            FUZZ_CHECK(readProfileString(path, pairs[i].first, pairs[i].second) == values[i]);
    }
    // The empty text keeps an entry with nothing after "=".
    writeProfileString(path, target.first, target.second, QString());
    FUZZ_CHECK(readProfileString(path, target.first, target.second).isEmpty());

    // Removing a key from every section of the name touches nothing else.
    editProfileFile(
        path, [&](ProfileEditor &editor) { editor.removeEverywhere(target.first, target.second); });
    FUZZ_CHECK(readProfileString(path, target.first, target.second).isEmpty());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (!samePair(pairs[i], target))
            FUZZ_CHECK(readProfileString(path, pairs[i].first, pairs[i].second) == values[i]);
    }
    return 0;
}
