/*
 * Translates between the rows a user sees and the rows the model stores. Until proxy() is first
 * called the two are the same, and display rows go straight to the model; afterwards each one is
 * mapped through the proxy. Rows are added and removed in the model alone, and the proxy follows
 * its signals.
 */
#include "catalogue/EngineList.h"

#include <algorithm>

EngineList::EngineList(const QStringList &headers)
    : m_model(headers)
{ }

QSortFilterProxyModel *EngineList::proxy()
{
    if (!m_proxy) {
        m_proxy = std::make_unique<QSortFilterProxyModel>();
        m_proxy->setSourceModel(&m_model);
        // Rows added after a sort are put in their sorted place without another call to sort().
        m_proxy->setDynamicSortFilter(true);
        m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
        m_proxy->setSortLocaleAware(false);
    }
    return m_proxy.get();
}

EngineRecord EngineList::recordAt(int displayRow) const
{
    if (!m_proxy) {
        Q_ASSERT(displayRow >= 0 && displayRow < m_model.rowCount());
        return m_model.record(displayRow);
    }
    const QModelIndex source = m_proxy->mapToSource(m_proxy->index(displayRow, 0));
    Q_ASSERT(source.isValid());
    return m_model.record(source.row());
}

std::optional<EngineRecord> EngineList::recordNamed(const QString &engineName) const
{
    const int row = m_model.rowOf(engineName);
    // rowOf() ignores letter case, so the exact name is compared here: with "Alpha" listed,
    // "ALPHA" finds its row but returns nothing. Names are unique without regard to case, so there
    // is no second row to try. The rowCount() test matters because new rows enter the index just
    // before they count as shown.
    if (row < 0 || row >= m_model.rowCount() || m_model.field(row, 0) != engineName)
        return std::nullopt;
    return m_model.record(row);
}

int EngineList::appendRecords(QVector<EngineRecord> records)
{
    return m_model.appendRecords(records);
}

int EngineList::appendAllOf(const EngineList &source)
{
    // Rows are gathered in display order but as the source model's numbers, which is what
    // appendRowsOf() reads. Names already in this list are skipped there and not counted.
    QList<int> rows;
    rows.reserve(source.count());
    for (int displayRow = 0; displayRow < source.count(); ++displayRow) {
        rows.append(source.m_proxy
                        ? source.m_proxy->mapToSource(source.m_proxy->index(displayRow, 0)).row()
                        : displayRow);
    }
    return m_model.appendRowsOf(source.m_model, rows);
}

void EngineList::removeDisplayRows(const QList<int> &displayRows)
{
    QList<int> sourceRows;
    sourceRows.reserve(displayRows.size());
    // All positions are translated before anything is removed, since the first removal would shift
    // the display rows still to come.
    for (int displayRow : displayRows) {
        if (!m_proxy) {
            if (displayRow >= 0 && displayRow < m_model.rowCount())
                sourceRows.append(displayRow);
            continue;
        }
        const QModelIndex source = m_proxy->mapToSource(m_proxy->index(displayRow, 0));
        if (source.isValid())
            sourceRows.append(source.row());
    }
    std::sort(sourceRows.begin(), sourceRows.end(), std::greater<int>());
    sourceRows.erase(std::unique(sourceRows.begin(), sourceRows.end()), sourceRows.end());
    // From the bottom up, a run of neighbours at a time, so earlier positions stay valid.
    qsizetype i = 0;
    // Source rows 3, 4, 7 and 9 stand here as 9, 7, 4, 3: row 9 goes, then row 7, then rows 3 and
    // 4 in one call with first = 3 and count = 2. Fewer calls matter because the model rebuilds
    // its name index on each.
    while (i < sourceRows.size()) {
        qsizetype j = i + 1;
        while (j < sourceRows.size() && sourceRows[j] == sourceRows[j - 1] - 1)
            ++j;
        const int first = sourceRows[j - 1];
        m_model.removeRows(first, sourceRows[i] - first + 1);
        i = j;
    }
}

void EngineList::sortByColumn(int column)
{
    if (column < 0 || column >= EngineRecord::kFieldCount)
        return;
    m_sortColumn = column;
    // The direction is shared by all columns: a first click on column 0 sorts ascending, and a
    // next click on column 2 sorts descending. The first click also creates the proxy if no view
    // has asked for it.
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    proxy()->sort(m_sortColumn, m_sortOrder);
}
