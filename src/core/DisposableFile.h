#pragma once

#include <QByteArrayView>
#include <QString>

// Writes a file the program can always make again (the last answer page) whole, through a
// temporary file and a rename, without waiting for the disk: a crash may lose the new file,
// never leave half of it.
namespace DisposableFile {

// True when the file now holds exactly these bytes; on false it is left as it was.
bool write(const QString &path, QByteArrayView bytes);

} // namespace DisposableFile
