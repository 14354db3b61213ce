/*
 * Makes random keys, checks their form and writes a key to a text file named after it. saveFile()
 * runs isValid() before it builds the path, because the key becomes part of the file name.
 */
#include "pages/IndexNowKey.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace IndexNowKey {

QString make(QRandomGenerator *source)
{
    static constexpr char16_t kAlphabet[] =
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The literal's closing null is not part of the alphabet, which leaves 62 characters.
    constexpr int kSize = int(std::size(kAlphabet)) - 1;
    // A caller's seeded generator gives repeatable keys.
    QRandomGenerator *random = source ? source : QRandomGenerator::system();
    QString key(kLength, Qt::Uninitialized);
    for (QChar &c : key)
        c = QChar(kAlphabet[random->bounded(kSize)]);
    return key;
}

bool isValid(const QString &key)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{8,128}$"));
    return pattern.match(key).hasMatch();
}

bool saveFile(const QString &folder, const QString &key, QString *path, QString *error)
{
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!isValid(key))
        return fail(QStringLiteral("the key must be 8 to 128 letters, digits and hyphens"));
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("%1 is not a folder").arg(folder));
    const QString file = QDir(folder).filePath(key + QStringLiteral(".txt"));
    // Set before the write, so the caller has the path even when writing fails, but not when the
    // key or folder was refused.
    if (path)
        *path = file;
    if (!AtomicFile::write(file, key.toLatin1()))
        return fail(QStringLiteral("%1 could not be written").arg(file));
    return true;
}

} // namespace IndexNowKey
