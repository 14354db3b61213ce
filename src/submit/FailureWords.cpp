#include "submit/FailureWords.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace {

const std::vector<QByteArray> &asciiWords()
{
    static const std::vector<QByteArray> words = [] {
        std::vector<QByteArray> out;
        for (const QString &w : failureWords())
            out.push_back(w.toLatin1());
        return out;
    }();
    return words;
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

const QStringList &failureWords()
{
    static const QStringList words = {
        QStringLiteral("unavailable"), QStringLiteral("error"),     QStringLiteral("blank"),
        QStringLiteral("invalid"),     QStringLiteral("missing"),   QStringLiteral("incorrect"),
        QStringLiteral("false"),       QStringLiteral("fault"),     QStringLiteral("rejected"),
        QStringLiteral("not found"),   QStringLiteral("sorry"),     QStringLiteral("problem"),
        QStringLiteral("no input"),    QStringLiteral("not completed"), QStringLiteral("unkown"),
        QStringLiteral("failure"),     QStringLiteral("no url"),    QStringLiteral("try again")};
    return words;
}

bool isGoodResults(QByteArrayView sNewData)
{
    // The answer is lower-cased a block at a time, with an overlap as long as the longest word
    // less one, so a word across two blocks is still found and a large answer is not copied.
    const auto &words = asciiWords();
    qsizetype longest = 0;
    for (const QByteArray &w : words)
        longest = std::max(longest, w.size());
    constexpr qsizetype kBlock = 64 * 1024;
    QByteArray block;
    for (qsizetype start = 0; start < sNewData.size(); start += kBlock) {
        const qsizetype end = std::min(sNewData.size(), start + kBlock + longest - 1);
        block.resize(end - start);
        std::transform(sNewData.begin() + start, sNewData.begin() + end, block.begin(), lowerAscii);
        for (const QByteArray &w : words) {
            if (block.contains(w))
                return false;
        }
        if (end == sNewData.size())
            break;
    }
    return true;
}
