#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

// The engines of a run with their status words, and once an engine is decided the reason its
// answer gave. Rows stay in the order they were added, so row i is engine i of the run however
// a view sorts them.
class StatusListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The status word of a row, which is also the key of its picture.
    static constexpr int StatusKeyRole = Qt::UserRole + 1;

    explicit StatusListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Adds a row and returns its number (from 1).
    int addRow(const QString &name, const QString &status);
    void setStatus(int row, const QString &status); // row from 1
    QString name(int row) const; // row from 1
    QString status(int row) const; // row from 1
    // The third column and the row's tooltip; row from 1.
    void setReason(int row, const QString &reason, const QString &toolTip);
    QString reason(int row) const; // row from 1

private:
    struct Row {
        QString name;
        QString status;
        QString reason;
        QString toolTip;
    };
    QVector<Row> m_rows;
};
