#include "submit/FailureWords.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

uchar lowerAscii(uchar c)
{
    return (c >= 'A' && c <= 'Z') ? uchar(c - 'A' + 'a') : c;
}

quint32 windowAt(const uchar *text)
{
    quint32 window = 0;
    std::memcpy(&window, text, sizeof window);
    // ASCII letters to lower case, spaces kept; other bytes change too, which only makes a place
    // compared that need not be.
    return window | 0x20202020U;
}

// The failure words with a table of the four-byte windows they begin with. A word of five
// letters or more holds the windows at its first and its second place, and one of the two
// starts at an even place of the answer: only every second window of the answer is looked up,
// in a table small enough to stay in the cache, and only where a window is in the table are the
// words compared. Letter case is folded for ASCII letters, the only letters of the words.
struct WordIndex {
    static constexpr int kSlotBits = 12;
    static constexpr qsizetype kWindow = 4;
    std::vector<QByteArray> words; // lower case
    std::array<bool, size_t(1) << kSlotBits> starts {};

    WordIndex()
    {
        for (const QString &w : failureWords()) {
            const QByteArray word = w.toLatin1().toLower();
            Q_ASSERT(word.size() > kWindow);
            for (qsizetype at = 0; at < 2; ++at)
                starts[slot(windowAt(reinterpret_cast<const uchar *>(word.constData()) + at))] =
                    true;
            words.push_back(word);
        }
    }

    static size_t slot(quint32 window) { return (window * 0x9E3779B1U) >> (32 - kSlotBits); }

    bool mayStartNear(const uchar *text) const { return starts[slot(windowAt(text))]; }

    // A word starts at `at`.
    bool wordAt(const uchar *text, qsizetype size, qsizetype at) const
    {
        for (const QByteArray &word : words) {
            if (word.size() > size - at)
                continue;
            qsizetype k = 0;
            while (k < word.size() && lowerAscii(text[at + k]) == uchar(word.at(k)))
                ++k;
            if (k == word.size())
                return true;
        }
        return false;
    }
};

const WordIndex &wordIndex()
{
    static const WordIndex index;
    return index;
}

} // namespace

const QStringList &failureWords()
{
    static const QStringList words = {
        QStringLiteral("unavailable"), QStringLiteral("error"),
        QStringLiteral("blank"),       QStringLiteral("invalid"),
        QStringLiteral("missing"),     QStringLiteral("incorrect"),
        QStringLiteral("false"),       QStringLiteral("fault"),
        QStringLiteral("rejected"),    QStringLiteral("not found"),
        QStringLiteral("sorry"),       QStringLiteral("problem"),
        QStringLiteral("no input"),    QStringLiteral("not completed"),
        QStringLiteral("unkown"),      QStringLiteral("failure"),
        QStringLiteral("no url"),      QStringLiteral("try again")};
    return words;
}

bool isGoodResults(QByteArrayView sNewData)
{
    // One pass over the answer as it is, without a lower-cased copy. The windows of a block of
    // places are looked up without a branch each; only a block with a hit is looked at again.
    constexpr qsizetype kBlock = 128; // even: every window looked up starts at an even place
    const WordIndex &index = wordIndex();
    const auto *text = reinterpret_cast<const uchar *>(sNewData.data());
    const qsizetype size = sNewData.size();
    for (qsizetype from = 0; from + WordIndex::kWindow <= size; from += kBlock) {
        const qsizetype to = std::min(from + kBlock, size - WordIndex::kWindow + 1);
        bool hit = false;
        for (qsizetype i = from; i < to; i += 2)
            hit |= index.mayStartNear(text + i);
        if (!hit)
            continue;
        for (qsizetype i = from; i < to; i += 2) {
            if (index.mayStartNear(text + i)
                && ((i > 0 && index.wordAt(text, size, i - 1)) || index.wordAt(text, size, i)))
                return false;
        }
    }
    return true;
}
