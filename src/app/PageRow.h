#pragma once

#include <QString>

// One page as the Pages window lists it: where it is, its lastmod, and the last acceptance by
// the engine that decides "changed" (empty when there is none).
struct PageRow {
    QString url;
    QString lastmod;
    QString lastAccepted;
    QString engine;
    bool changed = true;

    friend bool operator==(const PageRow &, const PageRow &) = default;
};
