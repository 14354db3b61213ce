/*
 * Serves the submissions of a history filter to a view straight from a query. ask has
 * LedgerHistory prepare the statement, runs it and gives it to the base model; data then rewords
 * the reason and the date as cells are shown. The selected columns must stay in the order of the
 * Column enum, because titles and cells are both found by number.
 */
#include "ledger/SubmissionsModel.h"

#include "ledger/LedgerHistory.h"
#include "record/EntryReason.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

SubmissionsModel::SubmissionsModel(QObject *parent)
    : QSqlQueryModel(parent)
{ }

void SubmissionsModel::ask(const QSqlDatabase &db, const HistoryFilter &filter)
{
    QSqlQuery query(db);
    // The base model moves back and forth among the rows, which a forward-only query does not
    // allow.
    query.setForwardOnly(false);
    // The reason's parts as one cell, worded when shown as the status list words them.
    if (!LedgerHistory::prepareSubmissions(
            query,
            QStringLiteral("engine, outcome,"
                           " http_status || char(31) || failure || char(31) || reason,"
                           " decided_at, run_id, url"),
            filter, false)) {
        // Drops the previous answer's rows, so they are not taken for this filter's.
        clear();
        return;
    }
    query.exec();
    setQuery(std::move(query));
    // The base model accepts titles only for columns it has, so this comes after setQuery.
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
    if (index.column() == Reason && role == Qt::DisplayRole) {
        // Empty parts are kept by split, so a status of 404 with no failure or reason still gives
        // three. Any other count shows a blank cell.
        const QStringList parts = QSqlQueryModel::data(index, role).toString().split(QChar(31));
        if (parts.size() != 3)
            return QString();
        RunRecordEntry entry;
        entry.httpStatus = parts.at(0).toInt();
        entry.failure = parts.at(1);
        entry.reason = parts.at(2);
        return EntryReason::reason(entry);
    }
    if (index.column() == Decided && role == Qt::DisplayRole) {
        const QVariant ms = QSqlQueryModel::data(index, role);
        return QDateTime::fromMSecsSinceEpoch(ms.toLongLong())
            .toLocalTime()
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // Other roles get the stored value: Qt::EditRole on Decided gives the milliseconds, not the
    // formatted date.
    return QSqlQueryModel::data(index, role);
}
