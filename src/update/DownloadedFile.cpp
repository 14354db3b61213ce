#include "update/DownloadedFile.h"

#include "core/AtomicFile.h"
#include "update/EngineDataCheck.h"

#include <QFile>
#include <QSaveFile>

#include <memory>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Flushed and on the disk: what is left to do for the file is its rename.
bool writtenOut(QSaveFile &file, const QByteArray &text)
{
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush())
        return false;
#ifdef Q_OS_UNIX
    // A disk that fills up at the sync (delayed allocation) fails here, before any rename.
    if (::fsync(file.handle()) != 0)
        return false;
#endif
    return true;
}

std::optional<QByteArray> oldCopy(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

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

bool isWebPage(QByteArrayView bytes)
{
    qsizetype pos = 0;
    while (pos < bytes.size() && QByteArrayView(" \t\r\n").contains(bytes[pos]))
        ++pos;
    const QByteArray start =
        bytes.sliced(pos, std::min<qsizetype>(16, bytes.size() - pos)).toByteArray().toLower();
    return start.startsWith("<!doctype") || start.startsWith("<html") || start.startsWith("<?xml")
        || start.startsWith("<head") || start.startsWith("<body");
}

Judged judge(int step, QByteArrayView joinedBody)
{
    Judged judged;
    const QString name = UpdateSource::fileName(step);
    QByteArray text = trimSpaces(joinedBody);
    // An empty answer is no data file: writing it would wipe the catalogue the user has.
    if (text.isEmpty()) {
        judged.refusal = name + QStringLiteral(": the answer is empty");
    } else if (isMissingFileAnswer(text)) {
        judged.refusal = name + QStringLiteral(": the server says it was not found");
    } else if (step == 0) {
        if (const std::optional<QString> fault = EngineDataCheck::fault(text))
            judged.refusal = name + QStringLiteral(" is no engine data file: ") + *fault;
    } else if (isWebPage(text)) {
        judged.refusal = name + QStringLiteral(" is a web page, not a data file");
    }
    if (judged.refusal.isEmpty())
        judged.text = text + "\r\n";
    return judged;
}

bool saveSet(const QString &dataDirectory, const Set &texts)
{
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (int step = 0; step < UpdateSource::kStepCount; ++step) {
        files.push_back(std::make_unique<QSaveFile>(dataDirectory + UpdateSource::fileName(step)));
        if (!writtenOut(*files.back(), texts[std::size_t(step)]))
            return false; // the files not committed are dropped with their objects
    }
    // Only renames are left: should one still fail, the files already replaced get their old
    // contents back.
    std::vector<std::optional<QByteArray>> old;
    for (int step = 0; step < UpdateSource::kStepCount; ++step)
        old.push_back(oldCopy(files[std::size_t(step)]->fileName()));
    for (std::size_t done = 0; done < files.size(); ++done) {
        if (files[done]->commit())
            continue;
        for (std::size_t back = 0; back < done; ++back) {
            const QString path = files[back]->fileName();
            if (old[back])
                AtomicFile::write(path, *old[back]);
            else
                QFile::remove(path);
        }
        return false;
    }
    return true;
}

} // namespace DownloadedFile
