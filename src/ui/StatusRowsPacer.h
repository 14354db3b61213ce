#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class StatusListModel;

// The run's status list as the window's view learns of it: new rows are passed on in batches,
// when the window asks (once a frame while a run goes), so a list of thousands of engines is
// not laid out again for every engine. Status changes of rows already passed on go through
// at once.
class StatusRowsPacer : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit StatusRowsPacer(QObject *parent = nullptr);

    // The list to follow (or none); its rows so far are passed on by the next sync().
    void setSource(StatusListModel *source);
    // Passes on the rows added since the last call.
    void sync();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void sourceChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                       const QList<int> &roles);
    void sourceGone();

    StatusListModel *m_headers;
    QPointer<StatusListModel> m_source;
    int m_rows = 0;
};
