/*
 * Keeps its own row count, m_rows, between a growing source list and the view: rowCount() answers
 * with it until sync() raises it to the source's count. Cell data is not copied but read from the
 * source at the same row and column.
 */
#include "ui/StatusRowsPacer.h"

#include "app/clsMain.h"

StatusRowsPacer::StatusRowsPacer(QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(new StatusListModel(this))
{ }

void StatusRowsPacer::setSource(StatusListModel *source)
{
    beginResetModel();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_rows = 0;
    if (m_source) {
        connect(m_source, &QAbstractItemModel::dataChanged, this, &StatusRowsPacer::sourceChanged);
        connect(m_source, &QObject::destroyed, this, &StatusRowsPacer::sourceGone);
    }
    endResetModel();
}

void StatusRowsPacer::sourceGone()
{
    // The QPointer m_source is already null when destroyed arrives, so only the row count is left
    // to reset.
    beginResetModel();
    m_rows = 0;
    endResetModel();
}

void StatusRowsPacer::sync()
{
    const int available = m_source ? m_source->rowCount() : 0;
    if (available <= m_rows)
        return;
    // The last row is inclusive: with 3 rows passed on and 5 available, rows 3 and 4 are
    // announced.
    beginInsertRows(QModelIndex(), m_rows, available - 1);
    m_rows = available;
    endInsertRows();
}

int StatusRowsPacer::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int StatusRowsPacer::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant StatusRowsPacer::data(const QModelIndex &index, int role) const
{
    if (!m_source
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    return m_source->data(m_source->index(index.row(), index.column()), role);
}

QVariant StatusRowsPacer::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The columns are there before any run: the list's own header texts.
    return m_headers->headerData(section, orientation, role);
}

void StatusRowsPacer::sourceChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                    const QList<int> &roles)
{
    // Cuts the change to rows the view knows: with m_rows at 3, rows 2 to 5 go out as row 2 alone,
    // and a change starting at row 3 is dropped.
    const int last = qMin(bottomRight.row(), m_rows - 1);
    if (topLeft.row() > last)
        return;
    Q_EMIT dataChanged(index(topLeft.row(), topLeft.column()), index(last, bottomRight.column()),
                       roles);
}
