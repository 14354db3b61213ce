#pragma once

#include <QByteArrayView>
#include <QString>

// Writes a file whole through a temporary file and a rename: a crash or a full disk leaves
// either the old file or the new one, never half of either.
namespace AtomicFile {

// True when the file now holds exactly these bytes.
bool write(const QString &path, QByteArrayView bytes);

} // namespace AtomicFile
