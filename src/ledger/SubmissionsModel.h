#pragma once

#include "ledger/LedgerRows.h"

#include <QSqlQueryModel>

// The submissions a history question asks for, as a list model over the ledger: rows are
// fetched as a view scrolls to them, so a page sent a hundred thousand times shows at once.
class SubmissionsModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    enum Column { Engine, Outcome, Reason, Decided, Run, Url };

    explicit SubmissionsModel(QObject *parent = nullptr);

    // Asks again with these values, each a bound parameter; a filter of nothing empties it.
    void ask(const QSqlDatabase &db, const HistoryFilter &filter);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
