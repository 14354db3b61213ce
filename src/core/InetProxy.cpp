#include "core/InetProxy.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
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

QByteArray proxyAddress(const QString &scheme, const QNetworkProxy &proxy)
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(proxy.hostName());
    url.setPort(proxy.port());
    url.setUserName(proxy.user());
    url.setPassword(proxy.password());
    return url.toEncoded();
}

QByteArray SystemProxyCache::proxyFor(const QUrl &server, const QByteArray &address)
{
    const QString key =
        server.scheme() + u' ' + server.host() + u' ' + QString::number(server.port());
    const auto known = m_known.constFind(key);
    if (known != m_known.cend() && !known->deadline.hasExpired())
        return known->proxy;
    QByteArray proxy;
    const QList<QNetworkProxy> answers = QNetworkProxyFactory::systemProxyForQuery(
        QNetworkProxyQuery(QUrl::fromEncoded(address, QUrl::TolerantMode)));
    for (const QNetworkProxy &answer : answers) {
        if (answer.type() == QNetworkProxy::HttpProxy
            || answer.type() == QNetworkProxy::HttpCachingProxy)
            proxy = proxyAddress(QStringLiteral("http"), answer);
        else if (answer.type() == QNetworkProxy::Socks5Proxy)
            proxy = proxyAddress(QStringLiteral("socks5h"), answer);
        else if (answer.type() != QNetworkProxy::NoProxy)
            continue;
        break;
    }
    if (m_known.size() >= kMaxProxyAnswers)
        m_known.removeIf([](const auto &entry) { return entry.value().deadline.hasExpired(); });
    if (m_known.size() >= kMaxProxyAnswers)
        m_known.clear();
    m_known.insert(key, {proxy, QDeadlineTimer(kProxyAnswerMs)});
    return proxy;
}
