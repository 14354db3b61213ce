/*
 * Turns the status and headers of one batch's answer into a verdict: what to do next, how long to
 * wait, and the words for the user. The status decides most cases alone. For 429 and 503, judge()
 * also weighs the tries made, the wait asked for and the time left, using retryAfterMs(), which
 * reads either a number of seconds or an HTTP date. Nothing is kept between calls, so the caller
 * must count the tries and the budget.
 */
#include "submit/BatchAnswer.h"

#include <QLocale>
#include <QTimeZone>

namespace {

// Longer than any budget, so a huge number cannot overflow the arithmetic below.
constexpr qint64 kMaxSeconds = 10LL * 365 * 24 * 3600;

// The three forms HTTP accepts (IMF-fixdate, RFC 850, asctime), read without the day's name,
// which only repeats the date.
QDateTime httpDate(const QByteArray &value)
{
    // simplified() also folds the double blank that asctime puts before a one-digit day, so "Nov
    // 6" fits the "MMM d" form.
    QString text = QString::fromLatin1(value).simplified();
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return {};
    text = text.mid(blank + 1);
    if (text.endsWith(QLatin1String(" GMT")))
        text.chop(4);
    // HTTP dates use English month names, so the user's own locale must not read them.
    const QLocale c = QLocale::c();
    for (const QString &format :
         {QStringLiteral("dd MMM yyyy HH:mm:ss"), QStringLiteral("dd-MMM-yy HH:mm:ss"),
          QStringLiteral("MMM d HH:mm:ss yyyy")}) {
        QDateTime at = c.toDateTime(text, format);
        if (!at.isValid())
            continue;
        // A two-digit year is read as 19yy: 94 stays 1994, while 26 becomes 1926 and is moved to
        // 2026.
        if (at.date().year() < 1970)
            at = at.addYears(100);
        // The clock reading was parsed as local time; this keeps its digits and declares them to
        // be UTC.
        at.setTimeZone(QTimeZone::utc());
        return at;
    }
    return {};
}

QString seconds(qint64 ms)
{
    // Rounds up, so 1001 ms reads as 2 s and a short wait is never shown as 0 s.
    return QString::number((ms + 999) / 1000);
}

QString rateName(int status)
{
    return status == 429 ? QStringLiteral("Too many requests (429)")
                         : QStringLiteral("Service unavailable (503)");
}

} // namespace

// Zero and -1 differ for the caller: zero means send again at once, -1 means no usable value, so
// the default wait applies. "120" gives 120000. "-5" is not all digits and has no blank to be a
// date, so it gives -1.
qint64 BatchAnswer::retryAfterMs(const QByteArray &value, const QDateTime &reference)
{
    const QByteArray trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return -1;
    bool digits = true;
    for (const char c : trimmed)
        digits = digits && c >= '0' && c <= '9';
    if (digits) {
        // toLongLong() returns 0 on overflow, which would turn a huge wait into none. Twelve
        // digits still fit, and the cap is applied before the multiplication by 1000.
        if (trimmed.size() > 12)
            return kMaxSeconds * 1000;
        return qMin(trimmed.toLongLong(), kMaxSeconds) * 1000;
    }
    const QDateTime at = httpDate(trimmed);
    if (!at.isValid() || !reference.isValid())
        return -1;
    return qBound(qint64(0), reference.msecsTo(at), kMaxSeconds * 1000);
}

BatchAnswer::Verdict BatchAnswer::judge(const Answer &answer, const Attempt &attempt)
{
    switch (answer.status) {
    case 200:
        return {Outcome::Accepted, 0, QStringLiteral("Accepted (200).")};
    case 202:
        return {Outcome::Accepted, 0,
                QStringLiteral("Received, the key is still to be checked (202).")};
    case 400:
        return {Outcome::EndEngine, 0,
                QStringLiteral("Bad request (400): the engine could not read the batch.")};
    case 403:
        return {Outcome::EndEngine, 0,
                QStringLiteral("Key not valid (403): the key file was not found at its location "
                               "or does not hold the key.")};
    case 413:
        return {Outcome::EndEngine, 0,
                QStringLiteral("Too large (413): the batch is bigger than the engine takes.")};
    case 422:
        return {Outcome::EndEngine, 0,
                QStringLiteral("Unprocessable (422): URLs not on the host, or the key does not "
                               "match it.")};
    case 429:
    case 503: {
        // The count includes the send just answered, so with three tries the third 429 or 503 ends
        // it without another wait.
        if (attempt.tries >= kMaxTries)
            return {Outcome::GiveUp, 0,
                    QStringLiteral("%1: gave up after %2 tries.")
                        .arg(rateName(answer.status))
                        .arg(kMaxTries)};
        // A Retry-After date is best measured against the engine's own Date header, because the
        // difference then does not depend on this machine's clock being right.
        QDateTime reference = attempt.now;
        if (!answer.date.isEmpty()) {
            const QDateTime sent = httpDate(answer.date);
            if (sent.isValid())
                reference = sent;
        }
        qint64 wait = retryAfterMs(answer.retryAfter, reference);
        const bool named = wait >= 0;
        if (!named)
            wait = kDefaultWaitMs;
        // A wait exactly as long as the budget is still allowed. With no Retry-After and 20000 ms
        // left, the default 30000 ms is too long, and the reason says 30 s against 20 s.
        if (wait > attempt.budgetLeftMs)
            return {Outcome::GiveUp, 0,
                    QStringLiteral("%1: the engine asks to wait %2 s, more than the %3 s left of "
                                   "the time-out.")
                        .arg(rateName(answer.status), seconds(wait),
                             seconds(qMax(qint64(0), attempt.budgetLeftMs)))};
        // The three-string arg() fills %1 to %3 in one pass; the next two calls each take the
        // lowest marker left, %4 and then %5. After the first send this reads "try 2 of 3".
        return {Outcome::Retry, wait,
                QStringLiteral("%1: waiting %2 s%3, then try %4 of %5.")
                    .arg(rateName(answer.status), seconds(wait),
                         named ? QString() : QStringLiteral(" (no Retry-After)"))
                    .arg(attempt.tries + 1)
                    .arg(kMaxTries)};
    }
    default:
        break;
    }
    // Other 4xx codes, such as 404, end the engine's batches too. What falls past this, such as
    // 500 or an unlisted 204, fails only the present batch.
    if (answer.status >= 400 && answer.status < 500)
        return {Outcome::EndEngine, 0, QStringLiteral("Refused (%1).").arg(answer.status)};
    if (answer.status <= 0)
        return {Outcome::BatchFailed, 0, QStringLiteral("No answer.")};
    return {Outcome::BatchFailed, 0, QStringLiteral("Unexpected answer (%1).").arg(answer.status)};
}
