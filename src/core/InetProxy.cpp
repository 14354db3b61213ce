/*
 * Reads the proxy a user typed into a host and port, and remembers for a short time which proxy
 * the system names for a server.
 */
#include "core/InetProxy.h"

#include "core/SystemProxy.h"

#include <QUrl>

namespace {

constexpr quint16 kDefaultProxyPort = 8080;
constexpr int kProxyAnswerMs = 5000;
constexpr qsizetype kMaxProxyAnswers = 256;

} // namespace

bool parseProxy(const QString &text, QString &host, quint16 &port)
{
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        rest = rest.mid(7);
    if (rest.endsWith(u'/'))
        rest.chop(1);
    if (rest.isEmpty())
        return false;
    const QUrl url(QStringLiteral("http://") + rest, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery()
        || url.hasFragment() || !url.userInfo().isEmpty() || url.port() == 0)
        return false;
    host = url.host();
    port = quint16(url.port(kDefaultProxyPort));
    return true;
}

std::optional<QByteArray> SystemProxyCache::proxyFor(const QUrl &server, const QByteArray &address,
                                                     QString *error)
{
    const QString key =
        server.scheme() + u' ' + server.host() + u' ' + QString::number(server.port());
    const auto known = m_known.constFind(key);
    if (known != m_known.cend() && !known->deadline.hasExpired())
        return known->proxy;
    // A failure is not stored, so the next call asks again.
    const std::optional<QByteArray> proxy = SystemProxy::proxyFor(address, error);
    if (!proxy)
        return std::nullopt;
    // At 256 answers the expired ones go first; if all are still fresh, the whole table is emptied
    // to keep it bounded.
    if (m_known.size() >= kMaxProxyAnswers)
        m_known.removeIf([](const auto &entry) { return entry.value().deadline.hasExpired(); });
    if (m_known.size() >= kMaxProxyAnswers)
        m_known.clear();
    m_known.insert(key, {*proxy, QDeadlineTimer(kProxyAnswerMs)});
    return proxy;
}
