#pragma once

#include <QString>
#include <QStringView>

// Tells whether an address is a web page on the site's host: http or https, the same host
// (letter case aside). IndexNow takes only those.
class HostFilter
{
public:
    // The host of the site's address; a filter for an address without a host takes nothing.
    explicit HostFilter(const QString &siteUrl);

    QString host() const { return m_host; }
    bool accepts(QStringView url) const;

private:
    QString m_host;
};
