/*
 * Names the record files and reads them back. load() fetches the bytes and parse() splits them
 * into entries, ending at the first line that is none; read() is the short form for callers that
 * need no reason for a failure. retryEngines() then picks from the entries what a further run
 * takes.
 */
#include "record/RunRecordFile.h"

#include "core/FileBytes.h"

#include <QSet>

namespace RunRecordFile {

QString directory(const QString &dataDirectory)
{
    // Joined without a separator, so a directory that is not empty must end in one: "data/" gives
    // "data/runs/".
    return dataDirectory + QStringLiteral("runs/");
}

QString pathFor(const QString &dataDirectory, const QDateTime &startTime)
{
    // No colons: the name must be valid on every system the data directory may travel to.
    return directory(dataDirectory) + startTime.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss.zzz"))
        + QStringLiteral(".jsonl");
}

Contents parse(QByteArrayView bytes)
{
    Contents out;
    int number = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // Blank lines count too, so badLine is the line's place in the file.
        ++number;
        qsizetype end = bytes.indexOf('\n', start);
        const bool lastCut = end < 0;
        if (lastCut)
            end = bytes.size();
        const QByteArrayView line = bytes.sliced(start, end - start).trimmed();
        // After a last line without its line end this is one past the size, which ends the loop.
        start = end + 1;
        if (line.isEmpty())
            continue;
        if (auto entry = RunRecordEntry::fromJsonLine(line.toByteArray())) {
            out.entries.push_back(std::move(*entry));
            continue;
        }
        // A run killed while writing leaves the start of a line, never its end.
        if (lastCut && line.startsWith('{'))
            break;
        // One bad line voids the whole record: with two good lines before it, badLine is 3 and
        // entries is empty.
        out.status = Contents::Status::NotARecord;
        out.badLine = number;
        out.entries.clear();
        break;
    }
    return out;
}

Contents load(const QString &path)
{
    const std::optional<QByteArray> bytes = FileBytes::read(path);
    if (!bytes) {
        Contents out;
        out.status = Contents::Status::Unreadable;
        return out;
    }
    return parse(*bytes);
}

std::optional<QVector<RunRecordEntry>> read(const QString &path)
{
    Contents contents = load(path);
    if (contents.status != Contents::Status::Read)
        return std::nullopt;
    return std::move(contents.entries);
}

RetryEngines retryEngines(const QVector<RunRecordEntry> &entries)
{
    RetryEngines out;
    QSet<QString> seen;
    for (const RunRecordEntry &entry : entries) {
        if (entry.outcome == RunRecordEntry::kSuccess || seen.contains(entry.engine))
            continue;
        // Only engines taken are remembered, so the first entry of a name without success decides
        // its count.
        seen.insert(entry.engine);
        out.names << entry.engine;
        // Whatever is neither of the first two counts as stopped, so the three counts add up to
        // the number of names.
        if (entry.outcome == RunRecordEntry::kUnsuccess)
            ++out.unsuccess;
        else if (entry.failure == RunRecordEntry::kNotSent)
            ++out.notSent;
        else
            ++out.stopped;
    }
    return out;
}

} // namespace RunRecordFile
