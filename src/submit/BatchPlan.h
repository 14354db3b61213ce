#pragma once

#include <QList>

// Which pages each batch carries: consecutive slices of the page list in its order.
namespace BatchPlan {

inline constexpr qsizetype kMaxBatch = 10000;

struct Slice {
    qsizetype first = 0;
    qsizetype count = 0;
    bool operator==(const Slice &) const = default;
};

// Slices of at most limit pages (1 to kMaxBatch; other limits are taken as kMaxBatch) covering
// pageCount pages; none for no pages.
QList<Slice> slices(qsizetype pageCount, qsizetype limit = kMaxBatch);

} // namespace BatchPlan
