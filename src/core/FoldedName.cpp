/*
 * Folds letter case while hashing and comparing: unit by unit for ASCII, through a case-folded
 * copy for other text. Both hash functions run the same seed, multiply and narrowing steps, so a
 * change to one must be made in the other. The byte versions do not check their input and expect
 * ASCII.
 */
#include "core/FoldedName.h"

#include <QString>

#include <cstring>

namespace {

constexpr size_t kSeed = 1469598103934665603ull;
constexpr size_t kPrime = 1099511628211ull;

char16_t lower(char16_t u)
{
    return (u >= u'A' && u <= u'Z') ? char16_t(u + (u'a' - u'A')) : u;
}

quint32 narrowed(quint64 h)
{
    // The low half of a product never depends on the high halves of its factors, so the high half
    // is mixed in.
    return quint32(h ^ (h >> 32));
}

} // namespace

namespace FoldedName {

bool isAscii(QByteArrayView bytes)
{
    // Eight bytes at a time, as most names and files are ASCII throughout.
    constexpr quint64 kHighBits = 0x8080808080808080ull;
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    for (; left >= 8; p += 8, left -= 8) {
        quint64 word;
        // Copied, as p need not be aligned for a 64-bit read.
        std::memcpy(&word, p, 8);
        if (word & kHighBits)
            return false;
    }
    for (; left > 0; ++p, --left) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    return true;
}

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

quint32 hash(QStringView name)
{
    if (!isAscii(name)) {
        // Folding may give ASCII: the Kelvin sign U+212A becomes k and must hash as k does below.
        const QString folded = name.toString().toCaseFolded();
        size_t h = kSeed;
        for (QChar c : folded)
            h = (h ^ c.unicode()) * kPrime;
        return narrowed(h);
    }
    size_t h = kSeed;
    for (QChar c : name)
        h = (h ^ lower(c.unicode())) * kPrime;
    return narrowed(h);
}

quint32 hashAscii(QByteArrayView name)
{
    size_t h = kSeed;
    for (char c : name)
        h = (h ^ lower(static_cast<unsigned char>(c))) * kPrime;
    return narrowed(h);
}

bool same(QStringView a, QStringView b)
{
    if (isAscii(a) && isAscii(b))
        return a.compare(b, Qt::CaseInsensitive) == 0;
    return a.toString().toCaseFolded() == b.toString().toCaseFolded();
}

bool sameAscii(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace FoldedName
