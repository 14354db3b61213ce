#include "pages/HostFilter.h"

#include <QUrl>

namespace {

// "http://host" or "https://host" followed by the path, query or fragment or by nothing: then
// the host is known without parsing the whole address.
bool plainlyOnHost(QStringView url, QStringView host)
{
    QStringView rest;
    if (url.startsWith(u"https://", Qt::CaseInsensitive))
        rest = url.sliced(8);
    else if (url.startsWith(u"http://", Qt::CaseInsensitive))
        rest = url.sliced(7);
    else
        return false;
    if (!rest.startsWith(host, Qt::CaseInsensitive))
        return false;
    if (rest.size() == host.size())
        return true;
    const QChar next = rest.at(host.size());
    return next == u'/' || next == u'?' || next == u'#';
}

} // namespace

HostFilter::HostFilter(const QString &siteUrl)
    : m_host(QUrl(siteUrl.trimmed()).host())
{ }

bool HostFilter::accepts(QStringView url) const
{
    if (m_host.isEmpty())
        return false;
    if (plainlyOnHost(url, m_host))
        return true;
    // Ports, user parts, encoded or international host names: the whole parse decides.
    const QUrl parsed(url.toString(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && parsed.host().compare(m_host, Qt::CaseInsensitive) == 0;
}
