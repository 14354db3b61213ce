#pragma once

#include <QString>
#include <QStringList>

// The category list of the profile tab, read from the category file: every non-empty
// comma-separated field is one category.

// Adds the file's categories to `out` and keeps `out` sorted without regard to letter case
// (duplicates stay). False, with `out` untouched, when the file is missing or unreadable.
bool loadCategory(const QString &categoryFile, QStringList &out);
