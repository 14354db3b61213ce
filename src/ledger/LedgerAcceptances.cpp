#include "ledger/LedgerAcceptances.h"

#include <QSqlQuery>
#include <QVariant>

LedgerAcceptances::LedgerAcceptances(QSqlDatabase db)
{
    if (!db.isValid() || !db.isOpen())
        return;
    m_query = std::make_unique<QSqlQuery>(db);
    m_query->setForwardOnly(true);
    // Served by submissions_by_url_time: the page's rows newest first, other engines' passed over
    // in the index.
    m_ready = m_query->prepare(
        QStringLiteral("SELECT lastmod, decided_at FROM submissions"
                       " WHERE url = :url AND engine = :engine AND http_status IN (200, 202)"
                       " ORDER BY decided_at DESC, id DESC LIMIT 1"));
}

LedgerAcceptances::~LedgerAcceptances() = default;

std::optional<LedgerAcceptances::Found> LedgerAcceptances::latest(const QString &url,
                                                                  const QString &engine)
{
    if (!m_ready)
        return std::nullopt;
    static const QString kUrl = QStringLiteral(":url");
    static const QString kEngine = QStringLiteral(":engine");
    m_query->bindValue(kUrl, url);
    m_query->bindValue(kEngine, engine);
    std::optional<Found> out;
    if (m_query->exec() && m_query->next())
        // In UTC: an instant in local time asks the time zone again at every comparison.
        out = Found {m_query->value(0).toString(),
                     QDateTime::fromMSecsSinceEpoch(m_query->value(1).toLongLong(), Qt::UTC)};
    m_query->finish();
    return out;
}
