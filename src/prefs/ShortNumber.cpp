/*
 * Parses digit by digit, so that malformed text and a number too large give different outcomes.
 */
#include "prefs/ShortNumber.h"

#include <limits>

namespace ShortNumber {

Outcome parse(QStringView text, int &value)
{
    const QStringView digits0 = text.trimmed();
    QStringView digits = digits0;
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return Outcome::NotANumber;

    // Counted in a wider type, capped so that any number of digits stays in range.
    constexpr long long cap = 1LL << 20;
    long long magnitude = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return Outcome::NotANumber;
        // Growth stops at the cap, so magnitude is at most 1048575 * 10 + 9 = 10485759, still out
        // of range. The loop goes on checking characters: "99999999x" is NotANumber, not
        // OutOfRange.
        if (magnitude < cap)
            magnitude = magnitude * 10 + (c.unicode() - u'0');
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue < std::numeric_limits<qint16>::min()
        || signedValue > std::numeric_limits<qint16>::max())
        return Outcome::OutOfRange;
    value = static_cast<int>(signedValue);
    return Outcome::Ok;
}

} // namespace ShortNumber
