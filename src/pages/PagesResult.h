#pragma once

#include "pages/PageEntry.h"

#include <QStringList>
#include <QVector>

// The site's pages as one reading found them, each address once, in the order first met.
struct PagesResult {
    QVector<PageEntry> pages;
    int offHost = 0; // addresses off the site's host, left out
    int files = 0; // sitemap or list files read
    // What went wrong, each naming its file (and line): the pages of such a file are not in
    // pages.
    QStringList problems;
    // What was passed over on purpose: an entry limit reached, a sitemap named twice, one too
    // deep or on another host.
    QStringList notes;

    bool complete() const { return problems.isEmpty(); }
};
