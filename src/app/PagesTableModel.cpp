/*
 * Shows the page rows through m_shown, a list of indices into the full set, so the changed-only
 * filter never drops or copies a row. Both setters rebuild that list inside a model reset, and the
 * row count, the cells and shownRow() then read through it.
 */
#include "app/PagesTableModel.h"

PagesTableModel::PagesTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void PagesTableModel::setRows(QVector<PageRow> rows)
{
    // The indices in m_shown point into m_rows, so both change within one reset; a view must not
    // ask for cells between the two steps.
    beginResetModel();
    m_rows = std::move(rows);
    refilter();
    endResetModel();
}

void PagesTableModel::setChangedOnly(bool changedOnly)
{
    if (changedOnly == m_changedOnly)
        return;
    beginResetModel();
    m_changedOnly = changedOnly;
    refilter();
    endResetModel();
}

void PagesTableModel::refilter()
{
    m_shown.clear();
    m_shown.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        // With rows changed, unchanged, changed, the filter leaves 0 and 2 in m_shown, so view row
        // 1 is row 2 of m_rows.
        if (!m_changedOnly || m_rows.at(i).changed)
            m_shown.append(i);
    }
}

int PagesTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int PagesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PagesTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const PageRow &row = shownRow(index.row());
    switch (index.column()) {
    case Url:
        return row.url;
    case Lastmod:
        return row.lastmod;
    case LastAccepted:
        return row.lastAccepted;
    case Engine:
        return row.engine;
    default:
        return {};
    }
}

QVariant PagesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Url:
        return QStringLiteral("URL");
    case Lastmod:
        return QStringLiteral("Last modified");
    case LastAccepted:
        return QStringLiteral("Last accepted");
    case Engine:
        return QStringLiteral("By engine");
    default:
        return {};
    }
}
