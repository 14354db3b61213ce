// Feeds arbitrary bytes to the URL-list reader and to the robots.txt sitemap lines.
#include "SanitizerOptions.h"
#include "pages/HostFilter.h"
#include "pages/PageLimits.h"
#include "pages/RobotsSitemaps.h"
#include "pages/UrlListReader.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built on the first input and kept, so later inputs reuse the one filter.
    static const HostFilter filter(QStringLiteral("https://www.site.example/"));
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const UrlListFile list = readUrlList(bytes, filter);
    // One line gives at most one address, listed or off-host, and the last may lack its newline:
    // "a\nb" has one newline and allows two.
    const qsizetype lines = bytes.count('\n') + 1;
    if (!list.error.isEmpty() || list.pages.size() + list.offHost > lines
        || list.pages.size() > PageLimits::kUrlsPerFile)
        std::abort();
    for (const PageEntry &page : list.pages) {
        if (page.url.isEmpty() || page.url.startsWith(u'#') || page.url != page.url.trimmed()
            || page.url.contains(u'\n') || !filter.accepts(page.url))
            std::abort();
    }

    const QStringList sitemaps = robotsSitemaps(bytes);
    for (const QString &address : sitemaps) {
        // Strict parsing makes a malformed address invalid instead of repairing it. The count()
        // beside it searches the whole list, so an address told twice aborts.
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() || sitemaps.count(address) != 1)
            std::abort();
    }
    return 0;
}
