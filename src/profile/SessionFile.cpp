#include "profile/SessionFile.h"

#include "core/AtomicFile.h"
#include "core/ProfileFile.h"
#include "profile/RemoveCrLf.h"

#include <QFile>
#include <QTemporaryDir>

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

// The sixteen stored keys and the password removal, one profile write each.
void writeSessionKeys(const QString &path, const SiteProfile &profile)
{
    const QStringList &keys = SiteProfile::keys();
    for (int i = 0; i < SiteProfile::kFieldCount; ++i) {
        if (keys.at(i) == passwordKey())
            continue;
        QString value = profile.field(i);
        if (&profile.field(i) == &profile.Description)
            value = removeCrLf(value);
        writeProfileString(path, sessionSection(), keys.at(i), value);
    }
    writeProfileString(path, sessionSection(), passwordKey());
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
    for (int i = 0; i < SiteProfile::kFieldCount; ++i)
        profile.field(i) = readProfileString(sFileName, sessionSection(), keys.at(i));
    if (profile.URL.isEmpty())
        profile.URL = QStringLiteral("http://");
    if (profile.Category.isEmpty())
        profile.Category = QStringLiteral("Business");
    return profile;
}

void saveSessionFile(const QString &sFileName, const SiteProfile &profile)
{
    // Every profile write rewrites the file by itself. The changes are made on a copy that
    // replaces the file once, so a failure half-way never leaves a session half saved.
    QTemporaryDir work;
    if (!work.isValid()) {
        writeSessionKeys(sFileName, profile);
        return;
    }
    QFile target(sFileName);
    const bool existed = target.exists();
    QByteArray before;
    const QString copy = work.filePath(QStringLiteral("session.qvr"));
    if (existed) {
        if (!target.open(QIODevice::ReadOnly))
            return;
        before = target.readAll();
        target.close();
        if (!AtomicFile::write(copy, before))
            return;
    }
    writeSessionKeys(copy, profile);

    QFile result(copy);
    if (!result.open(QIODevice::ReadOnly))
        return;
    const QByteArray after = result.readAll();
    if (existed && after == before)
        return;
    AtomicFile::write(sFileName, after);
}
