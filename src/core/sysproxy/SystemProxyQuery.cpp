// The system proxy module: Qt Network's answer for one address, in the form libcurl takes.
// Loaded by core/SystemProxy.cpp at the first question; it links Qt Network, the core does not.
#include "core/ProxyAddress.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>

extern "C" Q_DECL_EXPORT void quorvane_system_proxy(const QByteArray &address, QByteArray &proxy)
{
    proxy.clear();
    const QList<QNetworkProxy> answers = QNetworkProxyFactory::systemProxyForQuery(
        QNetworkProxyQuery(QUrl::fromEncoded(address, QUrl::TolerantMode)));
    for (const QNetworkProxy &answer : answers) {
        QString scheme;
        if (answer.type() == QNetworkProxy::HttpProxy
            || answer.type() == QNetworkProxy::HttpCachingProxy)
            scheme = QStringLiteral("http");
        else if (answer.type() == QNetworkProxy::Socks5Proxy)
            scheme = QStringLiteral("socks5h");
        else if (answer.type() != QNetworkProxy::NoProxy)
            continue;
        if (!scheme.isEmpty())
            proxy = proxyAddress(scheme, answer.hostName(), answer.port(), answer.user(),
                                 answer.password());
        return;
    }
}
