#include "ledger/SubmissionsModel.h"

#include "ledger/LedgerHistory.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

SubmissionsModel::SubmissionsModel(QObject *parent)
    : QSqlQueryModel(parent)
{ }

void SubmissionsModel::ask(const QSqlDatabase &db, const HistoryFilter &filter)
{
    QSqlQuery query(db);
    query.setForwardOnly(false);
    // The reason as the windows show it: the status and its phrase, or what went wrong.
    if (!LedgerHistory::prepareSubmissions(
            query,
            QStringLiteral("engine, outcome,"
                           " CASE WHEN http_status > 0 THEN trim(http_status || ' ' || reason)"
                           " WHEN failure = '' THEN reason WHEN reason = '' THEN failure"
                           " ELSE failure || ': ' || reason END,"
                           " decided_at, run_id, url"),
            filter, false)) {
        clear();
        return;
    }
    query.exec();
    setQuery(std::move(query));
    for (const auto &[column, title] : {std::pair {Engine, "Engine"},
                                        {Outcome, "Outcome"},
                                        {Reason, "Reason"},
                                        {Decided, "Date"},
                                        {Run, "Run"},
                                        {Url, "URL"}})
        setHeaderData(column, Qt::Horizontal, QString::fromLatin1(title));
}

QVariant SubmissionsModel::data(const QModelIndex &index, int role) const
{
    if (index.column() == Decided && role == Qt::DisplayRole) {
        const QVariant ms = QSqlQueryModel::data(index, role);
        return QDateTime::fromMSecsSinceEpoch(ms.toLongLong())
            .toLocalTime()
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return QSqlQueryModel::data(index, role);
}
