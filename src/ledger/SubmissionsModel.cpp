#include "ledger/SubmissionsModel.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

SubmissionsModel::SubmissionsModel(QObject *parent)
    : QSqlQueryModel(parent)
{ }

void SubmissionsModel::ask(const QSqlDatabase &db, const HistoryFilter &filter)
{
    QStringList where;
    QVariantList values;
    if (filter.runId != 0) {
        where << QStringLiteral("run_id = ?");
        values << filter.runId;
    }
    if (!filter.url.isEmpty()) {
        where << QStringLiteral("url = ?");
        values << filter.url;
    }
    if (!filter.engine.isEmpty()) {
        where << QStringLiteral("engine = ?");
        values << filter.engine;
    }
    if (where.isEmpty()) {
        clear();
        return;
    }
    // The reason as the windows show it: the status and its phrase, or what went wrong.
    QString sql =
        QStringLiteral("SELECT engine, outcome,"
                       " CASE WHEN http_status > 0 THEN trim(http_status || ' ' || reason)"
                       " WHEN failure = '' THEN reason WHEN reason = '' THEN failure"
                       " ELSE failure || ': ' || reason END,"
                       " decided_at, run_id, url FROM submissions WHERE ");
    sql += where.join(QStringLiteral(" AND "));
    sql += filter.runId != 0 && filter.url.isEmpty() && filter.engine.isEmpty()
        ? QStringLiteral(" ORDER BY id")
        : QStringLiteral(" ORDER BY decided_at DESC, id DESC");
    QSqlQuery query(db);
    query.setForwardOnly(false);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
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
