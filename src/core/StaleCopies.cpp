/*
 * Finds and deletes leftover temporary copies beside a file. remove() lists the file's folder and
 * passes each name to isCopyName(). That strips up to two suffixes, each judged by
 * isRandomSuffix(), and goes by the name alone; the contents are not read.
 */
#include "core/StaleCopies.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kSuffixLength = 6;

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// "aBcDeF" passes; "backup" has no capital and "Before" is a capitalised word, so both fail. A
// random suffix shaped like "Qwerty" fails too, and its file stays.
bool isRandomSuffix(QStringView suffix)
{
    if (suffix.size() != kSuffixLength)
        return false;
    bool upper = false;
    bool lower = false;
    for (const QChar c : suffix) {
        if (!isAsciiLetter(c))
            return false;
        (c.isUpper() ? upper : lower) = true;
    }
    const bool capitalisedWord = suffix[0].isUpper()
        && std::all_of(suffix.begin() + 1, suffix.end(), [](QChar c) { return c.isLower(); });
    return upper && lower && !capitalisedWord;
}

} // namespace

namespace StaleCopies {

bool isCopyName(const QString &fileName, const QString &baseName)
{
    if (!fileName.startsWith(baseName + u'.'))
        return false;
    // A copy of a copy (a save of the copy itself) has two suffixes.
    QStringView rest = QStringView(fileName).sliced(baseName.size());
    // For base "a", "a.aBcDeF.GhIjKl" leaves 14 characters, then 7, then none; a third suffix
    // would leave a rest and fail.
    for (int suffixes = 0; suffixes < 2 && !rest.isEmpty(); ++suffixes) {
        if (rest.size() < kSuffixLength + 1 || rest[0] != u'.'
            || !isRandomSuffix(rest.sliced(1, kSuffixLength)))
            return false;
        rest = rest.sliced(kSuffixLength + 1);
    }
    return rest.isEmpty();
}

int remove(const QString &path)
{
    const QFileInfo file(path);
    const QString baseName = file.fileName();
    // Without a name the prefix would be a bare dot, which fits hidden files such as ".aBcDeF".
    if (baseName.isEmpty())
        return 0;
    QDir folder = file.absoluteDir();
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System);
    int removed = 0;
    for (const QFileInfo &entry : entries) {
        if (isCopyName(entry.fileName(), baseName) && folder.remove(entry.fileName()))
            ++removed;
    }
    return removed;
}

} // namespace StaleCopies
