#include "catalogue/EngineListModel.h"

EngineListModel::EngineListModel(const QStringList &headers, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(headers)
{
    Q_ASSERT(m_headers.size() == EngineRecord::kFieldCount);
}

int EngineListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int EngineListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : EngineRecord::kFieldCount;
}

QVariant EngineListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    return m_records[index.row()].field(index.column());
}

QVariant EngineListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= m_headers.size())
        return QVariant();
    return m_headers[section];
}

bool EngineListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_records.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = row; i < row + count; ++i)
        m_names.remove(foldName(m_records[i].EngineName));
    m_records.remove(row, count);
    endRemoveRows();
    return true;
}

bool EngineListModel::contains(const QString &engineName) const
{
    return m_names.contains(foldName(engineName));
}

const EngineRecord &EngineListModel::record(int row) const
{
    Q_ASSERT(row >= 0 && row < m_records.size());
    return m_records[row];
}

bool EngineListModel::append(const EngineRecord &record)
{
    QString folded = foldName(record.EngineName);
    if (m_names.contains(folded))
        return false;
    const int row = int(m_records.size());
    beginInsertRows(QModelIndex(), row, row);
    m_names.insert(std::move(folded));
    m_records.append(record);
    endInsertRows();
    return true;
}

int EngineListModel::appendRecords(QVector<EngineRecord> records)
{
    // Drop the names already present or repeated, so one insertion covers what is left.
    QVector<EngineRecord> fresh;
    fresh.reserve(records.size());
    m_names.reserve(m_names.size() + records.size());
    for (EngineRecord &record : records) {
        QString folded = foldName(record.EngineName);
        if (m_names.contains(folded))
            continue;
        m_names.insert(std::move(folded));
        fresh.append(std::move(record));
    }
    if (fresh.isEmpty())
        return 0;
    const int first = int(m_records.size());
    const int added = int(fresh.size());
    beginInsertRows(QModelIndex(), first, first + added - 1);
    if (m_records.isEmpty())
        m_records = std::move(fresh);
    else
        m_records.append(fresh);
    endInsertRows();
    return added;
}

void EngineListModel::clear()
{
    if (m_records.isEmpty())
        return;
    beginResetModel();
    m_records.clear();
    m_names.clear();
    endResetModel();
}

QString EngineListModel::foldName(const QString &engineName)
{
    return engineName.toCaseFolded();
}
