#pragma once

#include "update/DownloadedFile.h"

#include <QString>

#include <functional>

// Replaces the three data files of an update as one set, whole across a kill at any moment:
// the new files are written aside (<name>.new) and synced, a small journal naming the set is
// the commit point, then each aside file is renamed over its old copy. A start that finds the
// journal finishes the renames; one that finds aside files without it drops them.
namespace DataFileSet {

// Where a replacement stands; step is the file's update step (0..2), -1 for the journal.
enum class Stage { AsideWritten, Committed, Renamed };
// Called after each stage is done, so a test can end the process there.
using StageHook = std::function<void(Stage stage, int step)>;

// The journal in a data directory (ending in a separator) and the aside copy of a step's file.
QString journalPath(const QString &dataDirectory);
QString asidePath(const QString &dataDirectory, int step);

// Writes the set into the data directory (ending in a separator). True when all three now hold
// their text; false leaves the old set whole, or, when a rename failed after the commit, a
// journal the next start finishes from.
bool save(const QString &dataDirectory, const DownloadedFile::Set &texts,
          const StageHook &hook = {});

// Start-up, before the catalogue is read: finishes a committed set or drops the leftovers of
// one that was not. Left alone while another program is putting a set in place.
void finish(const QString &dataDirectory, const StageHook &hook = {});

} // namespace DataFileSet
