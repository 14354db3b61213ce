#pragma once

#include "record/RunRecordEntry.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Where run records live and how one is read back.
namespace RunRecordFile {

// dataDirectory + "runs/" (just "runs/" for an empty data directory).
QString directory(const QString &dataDirectory);
// The record of a run started at this time: runs/<yyyy-MM-ddTHH-mm-ss.zzz>.jsonl.
QString pathFor(const QString &dataDirectory, const QDateTime &startTime);

// A record as read: every line an engine's, but for a last line a killed run cut off, which is
// passed over.
struct Contents {
    enum class Status { Read, Unreadable, NotARecord };
    Status status = Status::Read;
    QVector<RunRecordEntry> entries;
    int badLine = 0; // NotARecord: the first line that is no engine's, from 1
};
Contents parse(QByteArrayView bytes);
Contents load(const QString &path);

// The entries of a record; nothing when the file cannot be read or is not a run record.
std::optional<QVector<RunRecordEntry>> read(const QString &path);

// What a run again of a record takes: each engine that did not succeed, once, in the order
// recorded, and how many of each kind there were.
struct RetryEngines {
    QStringList names;
    int unsuccess = 0;
    int stopped = 0; // in flight when the run was stopped
    int notSent = 0; // never reached by a stopped run
};
RetryEngines retryEngines(const QVector<RunRecordEntry> &entries);

} // namespace RunRecordFile
