#pragma once

#include <QString>

// One page of the site as a sitemap or URL list names it; lastmod as the file wrote it (empty
// when it gave none).
struct PageEntry {
    QString url;
    QString lastmod;

    friend bool operator==(const PageEntry &, const PageEntry &) = default;
};
