/*
 * Holds a flat, three-column table of engines for views. Callers add and change rows by numbers
 * from 1, which the methods turn into the model's rows from 0, and each change is announced so
 * that attached views follow it. Row numbers outside the list are ignored by the setters and give
 * an empty string from the getters.
 */
#include "submit/StatusListModel.h"

StatusListModel::StatusListModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

int StatusListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StatusListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant StatusListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Row &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return row.name;
        return index.column() == 1 ? row.status : row.reason;
    }
    // An empty tooltip falls through to an invalid value, so the view has nothing to show.
    if (role == Qt::ToolTipRole && !row.toolTip.isEmpty())
        return row.toolTip;
    if (role == StatusKeyRole && index.column() == 0)
        return row.status;
    return QVariant();
}

QVariant StatusListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return QStringLiteral("Submitted Engines");
    if (section == 1)
        return QStringLiteral("Status");
    if (section == 2)
        return QStringLiteral("Reason");
    return QVariant();
}

int StatusListModel::addRow(const QString &name, const QString &status)
{
    // The size before insertion is the new row's index from 0; the first row is inserted at 0 and
    // returned as 1.
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back({name, status, {}, {}});
    endInsertRows();
    return row + 1;
}

void StatusListModel::setStatus(int row, const QString &status)
{
    if (row < 1 || row > m_rows.size())
        return;
    m_rows[row - 1].status = status;
    // Column 0 is included because it serves the status under StatusKeyRole.
    Q_EMIT dataChanged(index(row - 1, 0), index(row - 1, 1));
}

QString StatusListModel::name(int row) const
{
    return (row < 1 || row > m_rows.size()) ? QString() : m_rows.at(row - 1).name;
}

QString StatusListModel::status(int row) const
{
    return (row < 1 || row > m_rows.size()) ? QString() : m_rows.at(row - 1).status;
}

void StatusListModel::setReason(int row, const QString &reason, const QString &toolTip)
{
    if (row < 1 || row > m_rows.size())
        return;
    m_rows[row - 1].reason = reason;
    m_rows[row - 1].toolTip = toolTip;
    // The range starts at column 0 because the tooltip belongs to all three columns, not just the
    // reason.
    Q_EMIT dataChanged(index(row - 1, 0), index(row - 1, 2));
}

QString StatusListModel::reason(int row) const
{
    return (row < 1 || row > m_rows.size()) ? QString() : m_rows.at(row - 1).reason;
}
