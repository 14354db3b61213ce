/*
 * Works out where the program's data lives and prepares the per-user directory. A directory that
 * did not exist yet is created and given copies of bundled files; an existing one is left as it
 * is. The other functions derive paths by plain text handling, so callers can append bare file
 * names to a result that ends in a separator.
 */
#include "core/Directories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <utility>

namespace {

bool endsWithSeparator(const QString &text)
{
    // Blanks are skipped only for the test: "/data/ " counts as ending in a separator and comes
    // back unchanged, blank included.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    if (end == 0)
        return false;
    const QChar last = text.at(end - 1);
    return last == u'/' || last == QDir::separator();
}

} // namespace

namespace Directories {

QString withTrailingSeparator(const QString &directory)
{
    if (directory.isEmpty())
        return QString();
    return endsWithSeparator(directory) ? directory : directory + u'/';
}

QString getDataDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return QString();
    const QString directory = withTrailingSeparator(base) + QStringLiteral("Quorvane");
    // Must be asked before mkpath(), after which the directory exists either way and the seeding
    // below could not tell a new one.
    const bool isNew = !QDir(directory).exists();
    if (isNew && !QDir().mkpath(directory))
        return QString();
    const QString result = withTrailingSeparator(directory);
    if (isNew)
        seedDataDirectory(result, bundledDataDirectory());
    return result;
}

QString programDirectory(const QString &dataDirectory)
{
    QString directory = dataDirectory;
    // Stops at one character so that the root "/" stays itself instead of becoming empty and then
    // ".".
    while (directory.size() > 1
           && (directory.endsWith(u'/') || directory.endsWith(QDir::separator())))
        directory.chop(1);
    return directory.isEmpty() ? QStringLiteral(".") : directory;
}

QString bundledDataDirectory()
{
    // Stays empty while there is no application object; without a source data folder built in, the
    // empty text is then what the caller gets.
    QString beside;
    // The program's own folder is only known once the application object exists.
    if (QCoreApplication::instance())
        beside = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                 + QStringLiteral("/../share/quorvane"));
#ifdef QUORVANE_SOURCE_DATADIR
    // A program run from a dev build has no share folder beside it.
    if (beside.isEmpty() || !QFile::exists(beside + QStringLiteral("/coundata.qvr")))
        return QStringLiteral(QUORVANE_SOURCE_DATADIR);
#endif
    return beside;
}

QString bundledEngineDataDirectory(const QString &bundledDirectory)
{
    return bundledDirectory + QStringLiteral("/enginedata");
}

QString helpFile(const QString &bundledDirectory)
{
    return bundledDirectory + QStringLiteral("/help/index.html");
}

void seedDataDirectory(const QString &dataDirectory, const QString &bundledDirectory)
{
    // The category list that seeds is the one the offline update brings.
    const std::pair<QString, QString> seeds[] = {
        {QStringLiteral("coundata.qvr"), bundledDirectory},
        {QStringLiteral("category.qvr"), bundledEngineDataDirectory(bundledDirectory)},
    };
    for (const auto &[name, folder] : seeds) {
        const QString target = withTrailingSeparator(dataDirectory) + name;
        // A file already in place is kept. The copy takes over the source's permissions, so a
        // read-only bundled file would stay read-only without the owner's write right set here. A
        // failed copy is passed over and the next file is still tried.
        if (!QFile::exists(target) && QFile::copy(folder + u'/' + name, target))
            QFile::setPermissions(
                target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

} // namespace Directories
