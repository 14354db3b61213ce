// Feeds arbitrary bytes to the run-record reader, as --retry-failed reads any file it is given:
// a record read whole must write back to the same entries, a refused one names a line of it,
// and what a run again takes comes from the record.
#include "SanitizerOptions.h"
#include "record/RunRecordFile.h"

#include <QByteArrayView>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const RunRecordFile::Contents contents = RunRecordFile::parse(bytes);
    using Status = RunRecordFile::Contents::Status;
    if (contents.status == Status::NotARecord) {
        if (contents.badLine < 1 || contents.badLine > bytes.count('\n') + 1
            || !contents.entries.isEmpty())
            std::abort();
        return 0;
    }
    if (contents.status != Status::Read || contents.badLine != 0)
        std::abort();
    QSet<QString> engines;
    for (const RunRecordEntry &entry : contents.entries) {
        const auto again = RunRecordEntry::fromJsonLine(entry.toJsonLine());
        if (!again || !(*again == entry))
            std::abort();
        engines.insert(entry.engine);
    }
    const RunRecordFile::RetryEngines retry = RunRecordFile::retryEngines(contents.entries);
    if (retry.unsuccess + retry.stopped + retry.notSent != retry.names.size()
        || QSet<QString>(retry.names.begin(), retry.names.end()).size() != retry.names.size())
        std::abort();
    for (const QString &name : retry.names) {
        if (!engines.contains(name))
            std::abort();
    }
    return 0;
}
