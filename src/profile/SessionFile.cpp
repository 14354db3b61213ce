#include "profile/SessionFile.h"

#include "core/ProfileEditor.h"
#include "core/ProfileFile.h"
#include "profile/RemoveCrLf.h"
#include "profile/SessionPages.h"

#include <QFileInfo>

namespace {

const QString &sessionSection()
{
    static const QString name = QStringLiteral("Web Site Info");
    return name;
}

const QString &passwordKey()
{
    return SiteProfile::keys().at(SiteProfile::kFieldCount - 1);
}

void writeProfile(ProfileEditor &editor, const SiteProfile &profile)
{
    const QStringList &keys = SiteProfile::keys();
    for (int i = 0; i < SiteProfile::kFieldCount; ++i) {
        if (keys.at(i) == passwordKey())
            continue;
        QString value = profile.field(i);
        if (&profile.field(i) == &profile.Description)
            value = removeCrLf(value);
        editor.set(sessionSection(), keys.at(i), value);
    }
    // Every password the file holds goes, also a second entry or one in a second section of the
    // name, which a later reader or editor could otherwise find.
    editor.removeEverywhere(sessionSection(), passwordKey());
}

bool isSameFile(const QString &one, const QString &other)
{
    const QFileInfo a(one);
    const QFileInfo b(other);
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return a.absoluteFilePath() == b.absoluteFilePath();
}

} // namespace

SiteProfile newSession(const QStringList &countryList)
{
    SiteProfile profile;
    profile.URL = QStringLiteral("http://");
    profile.Category = QStringLiteral("Business");
    profile.Country = countryList.isEmpty() ? QStringLiteral("United States") : countryList.first();
    return profile;
}

SiteProfile loadSessionFile(const QString &sFileName)
{
    SiteProfile profile;
    const QStringList &keys = SiteProfile::keys();
    // Every field from one version of the file, with one look at its status.
    const ProfileSnapshot file(sFileName);
    for (int i = 0; i < SiteProfile::kFieldCount; ++i)
        profile.field(i) = file.read(sessionSection(), keys.at(i));
    if (profile.URL.isEmpty())
        profile.URL = QStringLiteral("http://");
    if (profile.Category.isEmpty())
        profile.Category = QStringLiteral("Business");
    return profile;
}

bool saveSessionFile(const QString &sFileName, const SiteProfile &profile)
{
    // One read, every change made on the bytes in memory, one write: a failure leaves the old
    // file as it was and no copy of it anywhere.
    return editProfileFile(sFileName,
                           [&](ProfileEditor &editor) { writeProfile(editor, profile); });
}

bool saveSessionFile(const QString &sFileName, const SiteProfile &profile, const QString &sSource)
{
    if (!sSource.isEmpty() && isSameFile(sFileName, sSource))
        return saveSessionFile(sFileName, profile);
    // Values read back from a file are always within what editSessionPages takes.
    const SessionPages pages = sSource.isEmpty() ? SessionPages() : loadSessionPages(sSource);
    return editProfileFile(sFileName, [&](ProfileEditor &editor) {
        writeProfile(editor, profile);
        editSessionPages(editor, pages);
    });
}
