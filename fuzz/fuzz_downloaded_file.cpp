// Feeds arbitrary bytes to the check of a downloaded data file, the first byte choosing the
// step; an engine data file taken or refused must be taken or refused by the catalogue's load.
#include "SanitizerOptions.h"
#include "catalogue/EngineCatalogue.h"
#include "update/DownloadedFile.h"
#include "update/EngineDataCheck.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Workspace {
    QTemporaryDir dir;
    QString engines = dir.filePath(QStringLiteral("engqvr.dat"));
    QString requests = dir.filePath(QStringLiteral("catqvr.dat"));
    EngineCatalogue catalogue;
};

Workspace &workspace()
{
    static Workspace w;
    return w;
}

// What the catalogue makes of the bytes as the engine data file: true when it loads one row or
// more.
bool catalogueLoads(QByteArrayView bytes)
{
    Workspace &w = workspace();
    QFile file(w.engines);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes.data(), bytes.size()) != bytes.size())
        std::abort();
    file.close();
    return w.catalogue.loadEngines(w.engines, w.requests, QStringLiteral("Arts"),
                                   QStringLiteral("General Interest"))
        && w.catalogue.catalogueCount() > 0;
}

constexpr size_t kLoadLimit = 16 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int step = data[0] % 3;
    const QByteArrayView body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const DownloadedFile::Judged judged = DownloadedFile::judge(step, body);
    const bool taken = judged.refusal.isEmpty();
    if (taken) {
        // Taken as it came: trimmed of spaces, ended with one CR LF, never empty.
        const QByteArray trimmed = DownloadedFile::trimSpaces(body);
        if (trimmed.isEmpty() || judged.text != trimmed + "\r\n"
            || DownloadedFile::isMissingFileAnswer(trimmed))
            std::abort();
    } else if (!judged.text.isEmpty() || !judged.refusal.startsWith(UpdateSource::fileName(step))) {
        std::abort();
    }
    if (step != 0)
        return 0;
    const QByteArray trimmed = DownloadedFile::trimSpaces(body);
    const bool engineData = !EngineDataCheck::fault(trimmed).has_value();
    if (taken && !engineData)
        std::abort();
    // An engine data file the check takes is one the catalogue loads with an engine in it.
    if (engineData && size <= kLoadLimit && !catalogueLoads(trimmed))
        std::abort();
    return 0;
}
