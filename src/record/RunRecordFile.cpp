#include "record/RunRecordFile.h"

#include "core/FileBytes.h"

#include <QSet>

namespace RunRecordFile {

QString directory(const QString &dataDirectory)
{
    return dataDirectory + QStringLiteral("runs/");
}

QString pathFor(const QString &dataDirectory, const QDateTime &startTime)
{
    // No colons: the name must be valid on every system the data directory may travel to.
    return directory(dataDirectory) + startTime.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss.zzz"))
        + QStringLiteral(".jsonl");
}

std::optional<QVector<RunRecordEntry>> read(const QString &path)
{
    const std::optional<QByteArray> bytes = FileBytes::read(path);
    if (!bytes)
        return std::nullopt;
    QVector<RunRecordEntry> entries;
    for (const QByteArray &line : bytes->split('\n')) {
        if (auto entry = RunRecordEntry::fromJsonLine(line.trimmed()))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

QStringList failedEngines(const QVector<RunRecordEntry> &entries)
{
    QStringList names;
    QSet<QString> seen;
    for (const RunRecordEntry &entry : entries) {
        if (entry.outcome == RunRecordEntry::kUnsuccess && !seen.contains(entry.engine)) {
            seen.insert(entry.engine);
            names << entry.engine;
        }
    }
    return names;
}

} // namespace RunRecordFile
