#pragma once

#include "update/UpdateSource.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// How a downloaded data file is judged and written: spaces trimmed at both ends, an answer
// that says "not found" refused, the engine data file read as one, the bytes kept as they came
// and ended with one CR LF; the three files of an update put in place together.
namespace DownloadedFile {

// The bytes without the ' ' characters at the very start and the very end.
QByteArray trimSpaces(QByteArrayView bytes);

// True when the bytes hold "not found" in any mix of ASCII letter case: the server's answer
// for a file it does not have.
bool isMissingFileAnswer(QByteArrayView bytes);

// True when the bytes open as a web page (a sign-in page, a server's error page).
bool isWebPage(QByteArrayView bytes);

// A step's answer as judged: the text to write (trimmed, plus CR LF), or why it was refused.
struct Judged {
    QByteArray text;
    QString refusal; // empty when the file was taken
};
Judged judge(int step, QByteArrayView joinedBody);

// The texts of the three steps, by step.
using Set = std::array<QByteArray, UpdateSource::kStepCount>;

// Writes the set into the data directory (ending in a separator): every file is written out
// beside its old copy and checked before the first one replaces its old copy. True when all
// three now hold their text; otherwise the old files are left (or put back) as they were.
bool saveSet(const QString &dataDirectory, const Set &texts);

} // namespace DownloadedFile
