#pragma once

// The site the benchmarks submit: plain fields of an everyday length, with one ampersand and
// one apostrophe to encode. Kept here rather than shared with the tests, whose profile is
// chosen for its awkward cases and changes with them: a benchmark's figures must not.

#include "profile/SiteProfile.h"

inline SiteProfile gardenSite()
{
    SiteProfile site;
    site.Title = QStringLiteral("Tom's Garden & Tools");
    site.URL = QStringLiteral("http://127.0.0.1/garden/");
    site.Keyword = QStringLiteral("garden,tools,seeds");
    site.YourName = QStringLiteral("Tom Gardener");
    site.Email = QStringLiteral("tom@example.invalid");
    site.Description = QStringLiteral("Tools and seeds for every garden, sent the same day.");
    return site;
}
