#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

class QSqlQuery;

// The latest acceptance (200 or 202) of a URL by an engine, asked of the ledger one page at a
// time through one prepared statement: what "changed" and "last accepted" are read from.
class LedgerAcceptances
{
public:
    struct Found {
        QString lastmod; // the page's lastmod then; empty when it had none
        QDateTime decidedAt;
    };

    explicit LedgerAcceptances(QSqlDatabase db);
    ~LedgerAcceptances();
    LedgerAcceptances(const LedgerAcceptances &) = delete;
    LedgerAcceptances &operator=(const LedgerAcceptances &) = delete;

    // Nothing when the engine never accepted the URL, or the ledger cannot be asked.
    std::optional<Found> latest(const QString &url, const QString &engine);

private:
    std::unique_ptr<QSqlQuery> m_query;
    bool m_ready = false;
};
