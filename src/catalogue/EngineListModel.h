#pragma once

#include "catalogue/EngineRecord.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <QVector>

// The rows of one engine list in the order they were added, one column per record field.
// Rows are keyed by EngineName, compared without letter case: a name stands at most once.
class EngineListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // headers: the eight column captions.
    explicit EngineListModel(const QStringList &headers, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    bool contains(const QString &engineName) const;
    const EngineRecord &record(int row) const;
    const QVector<EngineRecord> &records() const { return m_records; }

    // Adds the row at the end; false, adding nothing, when the name is already there.
    bool append(const EngineRecord &record);
    // Adds the records whose names are new, in their order, in one insertion; the first of
    // a name wins. Returns how many were added.
    int appendRecords(QVector<EngineRecord> records);
    void clear();

    static QString foldName(const QString &engineName);

private:
    QStringList m_headers;
    QVector<EngineRecord> m_records;
    QSet<QString> m_names; // folded names of m_records
};
