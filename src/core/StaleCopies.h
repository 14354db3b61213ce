#pragma once

#include <QString>

// The temporary copies a save makes beside a file (<name>.XXXXXX, six letters, as Qt names its
// temporary files), which a save killed half-way leaves behind.
namespace StaleCopies {

// True when fileName is such a copy of the file named baseName. Six letters of both cases that
// do not make a capitalised word: a user's "defsess.qvr.backup" or ".Before" is never one.
bool isCopyName(const QString &fileName, const QString &baseName);

// Removes the copies left beside path; the number removed. Only regular files are touched.
int remove(const QString &path);

} // namespace StaleCopies
