/*
 * Reads and writes the page source of a session and holds the two sources apart both ways: a
 * sitemap hides the list on loading and removes it on saving. Both ways of saving go through
 * editSessionPages, which checks every value before its first call on the editor, so a refused
 * edit leaves nothing half done.
 */
#include "profile/SessionPages.h"

#include "core/ProfileEditor.h"
#include "core/ProfileFile.h"

namespace {

const QString kSection = QStringLiteral("Pages");
const QString kSitemap = QStringLiteral("Sitemap");
const QString kList = QStringLiteral("List");
const QString kRecentDays = QStringLiteral("RecentDays");

// Both ends count: 0 and 3650 pass, -1 and 3651 do not.
bool inRange(int days)
{
    return days >= 0 && days <= SessionPages::kMaxRecentDays;
}

} // namespace

SessionPages loadSessionPages(const QString &sFileName)
{
    const ProfileSnapshot file(sFileName);
    SessionPages pages;
    pages.sitemap = file.read(kSection, kSitemap).trimmed();
    if (pages.sitemap.isEmpty())
        pages.list = file.read(kSection, kList).trimmed();
    // Text such as "7 days" clears isNumber and the default stays. A number out of range, such as
    // 4000, is passed over in the same way, not cut to the limit.
    bool isNumber = false;
    const int days = file.read(kSection, kRecentDays).trimmed().toInt(&isNumber);
    if (isNumber && inRange(days))
        pages.recentDays = days;
    return pages;
}

bool editSessionPages(ProfileEditor &editor, const SessionPages &pages)
{
    const QString sitemap = pages.sitemap.trimmed();
    const QString list = sitemap.isEmpty() ? pages.list.trimmed() : QString();
    // A longer value would come back cut, and name another file or address.
    if (sitemap.size() > kProfileValueLimit || list.size() > kProfileValueLimit
        || !inRange(pages.recentDays))
        return false;
    if (!sitemap.isEmpty())
        editor.set(kSection, kSitemap, sitemap);
    else
        editor.removeEverywhere(kSection, kSitemap);
    if (!list.isEmpty())
        editor.set(kSection, kList, list);
    else
        editor.removeEverywhere(kSection, kList);
    // An older session keeps every byte while the default holds.
    if (pages.recentDays != SessionPages::kDefaultRecentDays)
        editor.set(kSection, kRecentDays, QString::number(pages.recentDays));
    else
        editor.removeEverywhere(kSection, kRecentDays);
    return true;
}

bool saveSessionPages(const QString &sFileName, const SessionPages &pages)
{
    // The lambda hands its verdict out through valid, since written speaks for the file alone.
    bool valid = true;
    const bool written = editProfileFile(
        sFileName, [&](ProfileEditor &editor) { valid = editSessionPages(editor, pages); });
    return valid && written;
}
