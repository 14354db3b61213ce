/*
 * Puts one record entry into words for a row and its tooltip, letting an HTTP status go before any
 * failure kind.
 */
#include "record/EntryReason.h"

#include <QLocale>

namespace EntryReason {

QString reason(const RunRecordEntry &entry)
{
    // trimmed() drops the space an empty phrase leaves: 404 without a phrase gives "404".
    if (entry.httpStatus > 0)
        return QStringLiteral("%1 %2").arg(entry.httpStatus).arg(entry.reason).trimmed();
    const QString &failure = entry.failure;
    if (failure == QLatin1String("no request built"))
        return QStringLiteral("nothing to send");
    if (failure == QLatin1String("capped"))
        return QStringLiteral("too large");
    if (failure == QLatin1String("TLS"))
        return entry.reason.isEmpty() ? failure : QStringLiteral("TLS: ") + entry.reason;
    // The client's own words say more than "other".
    if (failure == QLatin1String("other") && !entry.reason.isEmpty())
        return entry.reason;
    // Kinds without a wording above pass through as recorded.
    return failure;
}

QString toolTip(const RunRecordEntry &entry)
{
    const QString address = entry.address.isEmpty()
        ? QStringLiteral("(no request)")
        : (entry.method.isEmpty() ? QString() : entry.method + u' ') + entry.address;
    // The C locale keeps the decimal point whatever the user's language: 1234 ms reads "1.23".
    const QString time = QLocale::c().toString(entry.timeMs / 1000.0, 'f', 2);
    return QStringLiteral("%1\nTime taken: %2 s").arg(address, time);
}

} // namespace EntryReason
