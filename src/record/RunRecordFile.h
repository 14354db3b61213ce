#pragma once

#include "record/RunRecordEntry.h"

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

// Every whole line of the file; a line cut off by a killed run, or one that is not an engine's,
// is passed over. Nothing when the file cannot be read.
std::optional<QVector<RunRecordEntry>> read(const QString &path);

// The engines whose outcome was "Unsuccess", in the order recorded, each once.
QStringList failedEngines(const QVector<RunRecordEntry> &entries);

} // namespace RunRecordFile
