#include "update/DownloadedFile.h"

#include "update/EngineDataCheck.h"

#include <optional>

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

} // namespace DownloadedFile
