#pragma once

// What the ledger tests share: rows to write, and a look into a ledger file through a
// connection of the test's own.

#include "ledger/LedgerRows.h"
#include "record/RunRecordEntry.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace LedgerTestKit {

inline RunRecordEntry entry(const QString &engine, const QString &outcome, int status = 200)
{
    RunRecordEntry e;
    e.engine = engine;
    e.method = QStringLiteral("GET");
    e.address =
        QStringLiteral("http://127.0.0.1/indexnow?url=http%3A%2F%2Fsite.example%2F&key=*****");
    e.outcome = outcome;
    e.httpStatus = status;
    e.reason =
        outcome == RunRecordEntry::kSuccess ? QStringLiteral("OK") : QStringLiteral("Forbidden");
    e.failure = outcome == RunRecordEntry::kSuccess ? QString() : QStringLiteral("HTTP status");
    e.timeMs = 12;
    e.answerSize = 5;
    return e;
}

inline LedgerRun run(const QString &site = QStringLiteral("http://site.example/"))
{
    LedgerRun r;
    r.startedAt = QDateTime::fromMSecsSinceEpoch(1700000000000);
    r.frontEnd = QStringLiteral("cli");
    r.siteUrl = site;
    return r;
}

// The first value of a query on the file at path, asked through a connection of its own.
inline QVariant ask(const QString &path, const QString &sql)
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("test-look-%1").arg(counter.fetchAndAddRelaxed(1));
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                value = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

} // namespace LedgerTestKit
