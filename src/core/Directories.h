#pragma once

#include <QString>

// The data directory holds every data file, the sessions and the answer page; bare file names
// are appended to it. The program directory holds the reports.
namespace Directories {

// The directory with one separator added unless it already ends in one (trailing blanks are
// passed over when looking); the empty text stays empty.
QString withTrailingSeparator(const QString &directory);

// The per-user data directory, created when missing and seeded from the bundled data when new;
// the empty text when no location can be had. Always ends in a separator otherwise.
QString getDataDirectory();

// The data directory without its trailing separator; "." when the data directory is empty,
// so report names stay relative to the current directory.
QString programDirectory(const QString &dataDirectory);

// The folder of bundled data files of this installation (or of the source tree in a build).
QString bundledDataDirectory();

// Copies the bundled country and category files into a data directory that lacks them.
void seedDataDirectory(const QString &dataDirectory, const QString &bundledDirectory);

} // namespace Directories
