#include "update/DownloadedFile.h"

#include "core/AtomicFile.h"

namespace DownloadedFile {

QByteArray trimSpaces(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && bytes[begin] == ' ')
        ++begin;
    while (end > begin && bytes[end - 1] == ' ')
        --end;
    return bytes.sliced(begin, end - begin).toByteArray();
}

bool isMissingFileAnswer(QByteArrayView bytes)
{
    // toLower changes ASCII letters only, so other bytes cannot make a false match.
    return bytes.toByteArray().toLower().contains("not found");
}

bool save(const QString &path, QByteArrayView joinedBody)
{
    QByteArray text = trimSpaces(joinedBody);
    // An empty answer is no data file: writing it would wipe the catalogue the user has.
    if (text.isEmpty() || isMissingFileAnswer(text))
        return false;
    text.append("\r\n");
    return AtomicFile::write(path, text);
}

} // namespace DownloadedFile
