#pragma once

#include "catalogue/EngineListModel.h"

#include <QSortFilterProxyModel>

#include <QList>

#include <memory>
#include <optional>

// One engine list as the user sees it: the rows and the sorted view over them. Display rows
// are rows of proxy(), the order shown and the order a run walks.
class EngineList
{
public:
    explicit EngineList(const QStringList &headers);
    EngineList(const EngineList &) = delete;
    EngineList &operator=(const EngineList &) = delete;

    // What a view shows. Made when first asked for (the start-up shows no list): until then no
    // row has moved, and display rows are the rows of model().
    QSortFilterProxyModel *proxy();
    EngineListModel *model() { return &m_model; }
    const EngineListModel *model() const { return &m_model; }

    int count() const { return m_model.rowCount(); }
    EngineRecord recordAt(int displayRow) const;
    bool contains(const QString &engineName) const { return m_model.contains(engineName); }
    // The engine of exactly this name, letter case included; nothing when there is none.
    std::optional<EngineRecord> recordNamed(const QString &engineName) const;

    bool append(const EngineRecord &record) { return m_model.append(record); }
    int appendRecords(QVector<EngineRecord> records);
    // Adds every row of another list in its display order, as appendRecords() of their records
    // would; the rows share that list's text.
    int appendAllOf(const EngineList &source);
    void clear() { m_model.clear(); }
    // Removes the rows shown at these positions; positions out of range are ignored.
    void removeDisplayRows(const QList<int> &displayRows);

    // A click on a column header: that column, the other direction; sorting then stays on.
    void sortByColumn(int column);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

private:
    EngineListModel m_model;
    std::unique_ptr<QSortFilterProxyModel> m_proxy;
    int m_sortColumn = -1;
    // Reversed by each click, so the first click sorts ascending.
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
};
