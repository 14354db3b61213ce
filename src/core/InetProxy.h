#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QString>

#include <optional>

class QUrl;

// "host:port", "host" or "http://host:port/" of the proxy the user named; false for anything
// else.
bool parseProxy(const QString &text, QString &host, quint16 &port);

// The system's proxy answers for the client. Each answer costs a round trip to the system's
// resolver, so it is kept for a few seconds per scheme, host and port: engines on one server
// are not each a new question, and a change to the system's settings still shows within
// seconds.
class SystemProxyCache
{
public:
    // The proxy for an address (whole, as it goes on the wire) on this server; empty: straight
    // to the server; none, with the reason in *error, when the system cannot be asked.
    std::optional<QByteArray> proxyFor(const QUrl &server, const QByteArray &address,
                                       QString *error);

private:
    struct Known {
        QByteArray proxy;
        QDeadlineTimer deadline;
    };
    QHash<QString, Known> m_known;
};
