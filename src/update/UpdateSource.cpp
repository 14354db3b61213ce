/*
 * Turns the update server setting into a base address, and a base with a step number into the
 * address of one data file: a file base is the folder holding the files, while a web base gets the
 * fixed server folder in between.
 */
#include "update/UpdateSource.h"

#include <array>

namespace {

// Indexed by step, so the order matters: step 0 is the file judged by EngineDataCheck.
const std::array<QString, UpdateSource::kStepCount> kFileNames = {
    QStringLiteral("engqvr.dat"),
    QStringLiteral("catqvr.dat"),
    QStringLiteral("category.qvr"),
};

const QString kServerFolder = QStringLiteral("/quorvane/enginedata/");

bool isValidStep(int step)
{
    return step >= 0 && step < UpdateSource::kStepCount;
}

QString withoutTrailingSlashes(QString path)
{
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

namespace UpdateSource {

QUrl stepUrl(const QUrl &base, int step)
{
    if (!isValidStep(step) || !base.isValid())
        return QUrl();
    if (base.isLocalFile()) {
        const QString folder = withoutTrailingSlashes(base.toLocalFile());
        return QUrl::fromLocalFile(folder + u'/' + kFileNames[std::size_t(step)]);
    }
    QUrl url = base;
    // A query or fragment of the base would otherwise trail after the file name.
    url.setQuery(QString());
    url.setFragment(QString());
    url.setPath(withoutTrailingSlashes(base.path()) + kServerFolder
                + kFileNames[std::size_t(step)]);
    return url;
}

QString fileName(int step)
{
    return isValidStep(step) ? kFileNames[std::size_t(step)] : QString();
}

QString hostName(const QUrl &base)
{
    if (base.isLocalFile())
        return QStringLiteral("local data");
    return base.host();
}

} // namespace UpdateSource

QUrl updateSource(const QString &updateServer, const QString &bundledDataDirectory)
{
    const QString server = updateServer.trimmed();
    if (server.isEmpty())
        return QUrl::fromLocalFile(bundledDataDirectory);
    // A bare host:8080 gets its scheme here, since the text before the colon could otherwise be
    // read as one.
    if (!server.contains(QStringLiteral("://")))
        return QUrl(QStringLiteral("http://") + server);
    return QUrl(server);
}
