#pragma once

#include <QString>

// One page of the site as a sitemap or URL list names it; lastmod as the file wrote it (empty
// when it gave none).
struct PageEntry {
    QString url;
    QString lastmod;

    friend bool operator==(const PageEntry &, const PageEntry &) = default;
};
// A list of 50,000 pages then grows in place instead of being moved into a second block.
Q_DECLARE_TYPEINFO(PageEntry, Q_RELOCATABLE_TYPE);
