/*
 * Goes through a robots.txt line by line and gathers the valid web addresses of its sitemap
 * fields.
 */
#include "pages/RobotsSitemaps.h"

#include "core/TextCodec.h"

#include <QUrl>

QStringList robotsSitemaps(QByteArrayView robotsTxt)
{
    QStringList out;
    const QString text = TextCodec::decode(robotsTxt);
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        // A # cuts the line wherever it stands, also within an address.
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        // Trimming also drops the carriage return of a CRLF line end.
        line = line.trimmed();
        if (!line.startsWith(u"sitemap", Qt::CaseInsensitive))
            continue;
        QStringView rest = line.sliced(7).trimmed();
        // "Sitemap : x" passes, "Sitemaps: x" does not.
        if (!rest.startsWith(u':'))
            continue;
        const QString address = rest.sliced(1).trimmed().toString();
        const QUrl url(address, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty()
            || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            continue;
        if (!out.contains(address))
            out.append(address);
    }
    return out;
}
