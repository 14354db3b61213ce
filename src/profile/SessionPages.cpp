#include "profile/SessionPages.h"

#include "core/ProfileEditor.h"
#include "core/ProfileFile.h"

namespace {

const QString kSection = QStringLiteral("Pages");
const QString kSitemap = QStringLiteral("Sitemap");
const QString kList = QStringLiteral("List");

} // namespace

SessionPages loadSessionPages(const QString &sFileName)
{
    const ProfileSnapshot file(sFileName);
    SessionPages pages;
    pages.sitemap = file.read(kSection, kSitemap).trimmed();
    if (pages.sitemap.isEmpty())
        pages.list = file.read(kSection, kList).trimmed();
    return pages;
}

bool saveSessionPages(const QString &sFileName, const SessionPages &pages)
{
    const QString sitemap = pages.sitemap.trimmed();
    const QString list = sitemap.isEmpty() ? pages.list.trimmed() : QString();
    // A longer value would come back cut, and name another file or address.
    if (sitemap.size() > kProfileValueLimit || list.size() > kProfileValueLimit)
        return false;
    return editProfileFile(sFileName, [&](ProfileEditor &editor) {
        if (!sitemap.isEmpty())
            editor.set(kSection, kSitemap, sitemap);
        else
            editor.removeEverywhere(kSection, kSitemap);
        if (!list.isEmpty())
            editor.set(kSection, kList, list);
        else
            editor.removeEverywhere(kSection, kList);
    });
}
