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

// The folder of bundled data files: share/quorvane beside the program's own bin folder, so an
// installed or unpacked program finds its data wherever it was put. A program run from a dev
// build falls back to the source tree's data folder.
QString bundledDataDirectory();

// The folder of the bundled engine data, category file included: the update's offline source.
QString bundledEngineDataDirectory(const QString &bundledDirectory);

// The first page of the help manual.
QString helpFile(const QString &bundledDirectory);

// Copies the bundled country and category files into a data directory that lacks them.
void seedDataDirectory(const QString &dataDirectory, const QString &bundledDirectory);

} // namespace Directories
