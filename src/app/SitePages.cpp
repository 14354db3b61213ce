#include "app/SitePages.h"

#include "app/clsMain.h"

namespace SitePages {

std::unique_ptr<PagesReader> newReader(const clsMain &core)
{
    auto reader = std::make_unique<PagesReader>();
    core.applyPreferencesTo(reader->client());
    return reader;
}

void start(PagesReader &reader, const QString &siteUrl, const SessionPages &source)
{
    if (!source.sitemap.isEmpty())
        reader.readSitemap(source.sitemap, siteUrl);
    else if (!source.list.isEmpty())
        reader.readList(source.list, siteUrl);
    else
        reader.discover(siteUrl);
}

AcceptanceLookup acceptances(const clsMain &)
{
    return [](const QString &, const QString &) { return std::optional<Acceptance>(); };
}

} // namespace SitePages
