#pragma once

#include <QSortFilterProxyModel>

// The status list as the window shows it: each row's picture from its status word, and the
// window's one-flag sort. The list starts unsorted with the flag at ascending; each header click
// turns the flag over and sorts by that column, so the first click sorts descending. Once on,
// the sort stays on: rows added later take their sorted place.
class StatusSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit StatusSortProxy(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // A click on the header of column 0 ("Submitted Engines"), 1 ("Status") or 2 ("Reason").
    void columnClick(int column);

    bool isSorted() const { return m_sorted; }

private:
    bool m_ascending = true;
    bool m_sorted = false;
};
