/*
 * Connects the front ends to the page reader, the ledger and the session file. A front end takes
 * the source from the session, gets a reader that has the core's preferences, and starts it; the
 * acceptances come from the ledger through a lookup function.
 */
#include "app/SitePages.h"

#include "app/clsMain.h"
#include "ledger/LedgerAcceptances.h"

namespace SitePages {

std::unique_ptr<PagesReader> newReader(const clsMain &core)
{
    auto reader = std::make_unique<PagesReader>();
    core.applyPreferencesTo(reader->client());
    return reader;
}

void start(PagesReader &reader, const QString &siteUrl, const SessionPages &source)
{
    // When both are set the sitemap wins over the list; discovery runs only when both are empty.
    if (!source.sitemap.isEmpty())
        reader.readSitemap(source.sitemap, siteUrl);
    else if (!source.list.isEmpty())
        reader.readList(source.list, siteUrl);
    else
        reader.discover(siteUrl);
}

AcceptanceLookup acceptances(clsMain &core)
{
    // The returned function shares ownership of the query, so copies of it use one object, which
    // lasts until the last copy goes.
    auto query = std::make_shared<LedgerAcceptances>(core.ledger().database());
    return [query](const QString &url, const QString &engine) -> std::optional<Acceptance> {
        const auto found = query->latest(url, engine);
        if (!found)
            return std::nullopt;
        return Acceptance {found->lastmod, found->decidedAt};
    };
}

SessionPages source(const clsMain &core)
{
    const QString file = core.sessionFile();
    return file.isEmpty() ? SessionPages() : loadSessionPages(file);
}

int recentDays(const clsMain &core)
{
    return source(core).recentDays;
}

QString pagesEngine()
{
    return QStringLiteral("IndexNow");
}

QString newKey()
{
    return IndexNowKey::make();
}

bool saveKeyFile(const QString &folder, const QString &key, QString *path, QString *error)
{
    return IndexNowKey::saveFile(folder, key, path, error);
}

} // namespace SitePages
