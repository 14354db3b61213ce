#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// How a downloaded data file is judged and written: spaces trimmed at both ends, an answer
// that says "not found" refused, the bytes kept as they came and ended with one CR LF.
namespace DownloadedFile {

// The bytes without the ' ' characters at the very start and the very end.
QByteArray trimSpaces(QByteArrayView bytes);

// True when the bytes hold "not found" in any mix of ASCII letter case: the server's answer
// for a file it does not have.
bool isMissingFileAnswer(QByteArrayView bytes);

// Trims, refuses a missing-file answer or one with nothing left, and writes the rest plus CR LF
// whole to path. True when the file now holds it; a refused or failed write leaves any old file as
// it was.
bool save(const QString &path, QByteArrayView joinedBody);

} // namespace DownloadedFile
