#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The proxy as libcurl takes it: "scheme://user:password@host:port". Inline, as the system
// proxy module (sysproxy/) writes its answers in the same form without linking the core.
inline QByteArray proxyAddress(const QString &scheme, const QString &host, quint16 port,
                               const QString &user = {}, const QString &password = {})
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    url.setUserName(user);
    url.setPassword(password);
    return url.toEncoded();
}
