#pragma once

#include "pages/ChangedRule.h"
#include "pages/IndexNowKey.h"
#include "pages/PagesReader.h"
#include "profile/SessionPages.h"

#include <memory>

class clsMain;

// The front ends' door to the site's pages: readers on clients that follow the preferences,
// and the session's choice of where the pages come from.
namespace SitePages {

std::unique_ptr<PagesReader> newReader(const clsMain &core);

// Starts the reading the source names: the sitemap, the list, or robots.txt and then
// <URL>/sitemap.xml.
void start(PagesReader &reader, const QString &siteUrl, const SessionPages &source);

// The last acceptances of the pages, by engine, as the ledger holds them. The lookup asks the
// core's ledger, so it must not outlive the core.
AcceptanceLookup acceptances(clsMain &core);

// The pages section of the front end's session (the file last loaded or saved): where the pages
// come from and the days setting; the defaults when there is none.
SessionPages source(const clsMain &core);
int recentDays(const clsMain &core);

// The engine whose acceptances decide "changed": one IndexNow engine shares with all of them.
QString pagesEngine();

// A new random key of IndexNowKey::kLength characters, and its key file written into folder.
QString newKey();
bool saveKeyFile(const QString &folder, const QString &key, QString *path, QString *error);

} // namespace SitePages
