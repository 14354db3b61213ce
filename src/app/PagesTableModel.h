#pragma once

#include "app/PageRow.h"

#include <QAbstractTableModel>
#include <QVector>

// The pages of the last reading as a table (URL, lastmod, last accepted, engine), showing every
// page or only the changed ones.
class PagesTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Url, Lastmod, LastAccepted, Engine, ColumnCount };

    explicit PagesTableModel(QObject *parent = nullptr);

    void setRows(QVector<PageRow> rows);
    void setChangedOnly(bool changedOnly);
    bool changedOnly() const { return m_changedOnly; }

    // The pages shown: what "Submit pages" would send.
    qsizetype shownCount() const { return m_shown.size(); }
    const PageRow &shownRow(int row) const { return m_rows.at(m_shown.at(row)); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void refilter();

    QVector<PageRow> m_rows;
    QVector<int> m_shown; // rows of m_rows shown, in their order
    bool m_changedOnly = false;
};
