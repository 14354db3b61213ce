// Feeds arbitrary bytes to the field reader and, for small inputs, to a whole catalogue load.
#include "SanitizerOptions.h"
#include "catalogue/EngineCatalogue.h"
#include "core/FieldReader.h"
#include "core/TextCodec.h"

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
    // One catalogue for every input: building the models is costlier than a load.
    EngineCatalogue catalogue;

    Workspace()
    {
        QFile file(requests);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write("[A]\r\nArts=a-arts\r\nOther=a-other\r\n[Free For All Links]\r\nArts=ffa\r\n");
    }
};

Workspace &workspace()
{
    static Workspace w;
    return w;
}

constexpr size_t kLoadLimit = 64 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = TextCodec::decode(bytes);
    FieldReader reader(text);
    qsizetype consumed = 0;
    while (!reader.atEnd()) {
        const auto field = reader.next();
        if (!field)
            std::abort(); // atEnd() promised a field
        consumed += field->size();
        if (consumed > text.size())
            std::abort(); // a field is a piece of the text
    }
    if (reader.next())
        std::abort();

    if (size > kLoadLimit)
        return 0;
    Workspace &w = workspace();
    {
        QFile file(w.engines);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes.data(), bytes.size());
    }
    EngineCatalogue &catalogue = w.catalogue;
    const int countBefore = catalogue.catalogueCount();
    const bool adult = size > 0 && (data[0] & 1);
    const bool ok = catalogue.loadEngines(w.engines, w.requests, QStringLiteral("Arts"),
                                          adult ? QStringLiteral("Adult Only Site")
                                                : QStringLiteral("Business Site"));
    // The count follows the rows on success and stays as it was on failure.
    if (catalogue.catalogueCount() != (ok ? catalogue.list().count() : countBefore))
        std::abort();
    for (int i = 0; i < catalogue.list().count(); ++i) {
        const EngineRecord &r = catalogue.list().recordAt(i);
        if (r.EngineName.isEmpty() || r.Method.isEmpty() || r.EngineData.isEmpty())
            std::abort();
    }
    return 0;
}
