/*
 * Answers the icon of column 0 from the row's status key and leaves other requests to the base
 * proxy, whose sorting columnClick() starts.
 */
#include "ui/StatusSortProxy.h"

#include "app/clsMain.h"
#include "ui/StatusPictures.h"

StatusSortProxy::StatusSortProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

QVariant StatusSortProxy::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DecorationRole && index.column() == 0)
        return StatusPictures::statusIcon(
            QSortFilterProxyModel::data(index, StatusListModel::StatusKeyRole).toString());
    return QSortFilterProxyModel::data(index, role);
}

void StatusSortProxy::columnClick(int column)
{
    if (column < 0 || column > 2)
        return;
    // The flag is shared by the columns: clicking 0 and then 1 sorts descending, then ascending.
    m_ascending = !m_ascending;
    m_sorted = true;
    sort(column, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}
