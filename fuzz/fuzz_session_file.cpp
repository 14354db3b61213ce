// The session loader on arbitrary files: it always gives a whole profile within the limits a
// value can have, and a profile saved and loaded again reads back as it was saved.
#include "SanitizerOptions.h"
#include "profile/SessionFile.h"

#include "core/ProfileCache.h"
#include "core/ProfileFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #cond);                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

const QString &filePath()
{
    static const QString path = [] {
        const QString dir = QDir::tempPath() + QStringLiteral("/fuzz_session_%1").arg(::getpid());
        QDir().mkpath(dir);
        return dir + QStringLiteral("/s.qvr");
    }();
    return path;
}

// The fields without the blanks at their ends: a value cut at a NUL keeps the blanks before
// the NUL, which the next read, of the value saved, trims.
QStringList fields(const SiteProfile &p)
{
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'
            || c == QChar(0x1A);
    };
    QStringList out;
    for (int i = 0; i < SiteProfile::kFieldCount; ++i) {
        QStringView value = p.field(i);
        while (!value.isEmpty() && blank(value.back()))
            value.chop(1);
        while (!value.isEmpty() && blank(value.front()))
            value = value.sliced(1);
        out << value.toString();
    }
    return out;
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
    const QString &path = filePath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            return 0;
    }
    useSettledCache();
    const SiteProfile loaded = loadSessionFile(path);
    FUZZ_CHECK(!loaded.URL.isEmpty() && !loaded.Category.isEmpty());
    for (const QString &value : fields(loaded))
        FUZZ_CHECK(!value.contains(QChar(0)));

    // Saving rewrites the fields and drops the password; what is read back is what was saved,
    // the description on one line. A save is a whole rewrite and sync: only small files, one in
    // eight by their first byte, are saved.
    if (size > 4096 || (size > 0 && (data[0] & 7) != 0))
        return 0;
    if (!saveSessionFile(path, loaded))
        return 0;
    const SiteProfile again = loadSessionFile(path);
    FUZZ_CHECK(again.Password.isEmpty());
    SiteProfile expected = loaded;
    expected.Password.clear();
    FUZZ_CHECK(fields(again) == fields(expected));
    return 0;
}
