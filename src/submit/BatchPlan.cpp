/*
 * Cuts a page count into consecutive ranges, each full except perhaps the last.
 */
#include "submit/BatchPlan.h"

QList<BatchPlan::Slice> BatchPlan::slices(qsizetype pageCount, qsizetype limit)
{
    if (limit < 1 || limit > kMaxBatch)
        limit = kMaxBatch;
    QList<Slice> out;
    if (pageCount <= 0)
        return out;
    // Division rounded up: 25000 pages at 10000 give 3 slices, of 10000, 10000 and 5000.
    out.reserve((pageCount + limit - 1) / limit);
    for (qsizetype first = 0; first < pageCount; first += limit)
        out.append({first, qMin(limit, pageCount - first)});
    return out;
}
