#include "submit/FailureWords.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace {

// The failure words as ASCII bytes, with tables that say which words may start at a place:
// bit w of at[k][c] is set when letter k of word w is c in either letter case.
struct WordIndex {
    static constexpr int kLead = 3;
    std::vector<QByteArray> words;
    qsizetype shortest = 0;
    std::array<std::array<quint32, 256>, kLead> at {};

    WordIndex()
    {
        for (const QString &w : failureWords())
            words.push_back(w.toLatin1());
        shortest = words.front().size();
        for (size_t i = 0; i < words.size(); ++i) {
            const QByteArray &w = words[i];
            shortest = std::min(shortest, w.size());
            for (int k = 0; k < kLead; ++k) {
                const auto c = uchar(w.at(k));
                at[k][c] |= quint32(1) << i;
                at[k][upperAscii(c)] |= quint32(1) << i;
            }
        }
    }

    static uchar upperAscii(uchar c) { return (c >= 'a' && c <= 'z') ? uchar(c - 'a' + 'A') : c; }
};

const WordIndex &wordIndex()
{
    static const WordIndex index;
    return index;
}

uchar lowerAscii(uchar c)
{
    return (c >= 'A' && c <= 'Z') ? uchar(c - 'A' + 'a') : c;
}

// The word is stored in lower case.
bool startsWithFolded(const uchar *text, const QByteArray &word)
{
    for (qsizetype k = 0; k < word.size(); ++k) {
        if (lowerAscii(text[k]) != uchar(word.at(k)))
            return false;
    }
    return true;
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
    // One pass over the answer as it is, without a lower-cased copy: the first letters of a
    // place pick the words that may start there, and only those are compared. Letter case is
    // folded for ASCII letters, the only letters of the words.
    const WordIndex &index = wordIndex();
    const auto *text = reinterpret_cast<const uchar *>(sNewData.data());
    const qsizetype size = sNewData.size();
    for (qsizetype i = 0; i + index.shortest <= size; ++i) {
        quint32 candidates =
            index.at[0][text[i]] & index.at[1][text[i + 1]] & index.at[2][text[i + 2]];
        while (candidates != 0) {
            const int w = std::countr_zero(candidates);
            candidates &= candidates - 1;
            const QByteArray &word = index.words[size_t(w)];
            if (word.size() <= size - i && startsWithFolded(text + i, word))
                return false;
        }
    }
    return true;
}
