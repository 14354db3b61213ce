#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QString>

class QNetworkProxy;
class QUrl;

// "host:port", "host" or "http://host:port/" of the proxy the user named; false for anything
// else.
bool parseProxy(const QString &text, QString &host, quint16 &port);

// The proxy as libcurl takes it: "scheme://user:password@host:port".
QByteArray proxyAddress(const QString &scheme, const QNetworkProxy &proxy);

// The system's proxy answers for the client. Each answer costs a round trip to the system's
// resolver, so it is kept for a few seconds per scheme, host and port: engines on one server
// are not each a new question, and a change to the system's settings still shows within
// seconds.
class SystemProxyCache
{
public:
    // The proxy for an address (whole, as it goes on the wire) on this server; empty: straight
    // to the server.
    QByteArray proxyFor(const QUrl &server, const QByteArray &address);

private:
    struct Known {
        QByteArray proxy;
        QDeadlineTimer deadline;
    };
    QHash<QString, Known> m_known;
};
