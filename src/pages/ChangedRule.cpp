/*
 * Decides which pages count as changed since an engine last accepted them. changed() filters a
 * list through isChanged(), which asks the lookup for the last acceptance and compares lastmod
 * instants made by parseLastmod(). The caller passes in now, so one list is judged against a
 * single moment.
 */
#include "pages/ChangedRule.h"

#include <QRegularExpression>

ChangedRule::ChangedRule(AcceptanceLookup lookup, int days)
    : m_lookup(std::move(lookup))
    , m_days(days)
{ }

QDateTime ChangedRule::parseLastmod(const QString &lastmod)
{
    // YYYY, YYYY-MM, YYYY-MM-DD, or a day with hh:mm[:ss[.s]] and Z or +hh:mm.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})(?:-(\\d{2})(?:-(\\d{2})(?:T(\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?"
        "(Z|[+-]\\d{2}:\\d{2}))?)?)?$"));
    const QRegularExpressionMatch m = form.match(lastmod.trimmed());
    if (!m.hasMatch())
        return {};
    const int year = m.captured(1).toInt();
    const int month = m.hasCaptured(2) ? m.captured(2).toInt() : 1;
    const int day = m.hasCaptured(3) ? m.captured(3).toInt() : 1;
    const QDate date(year, month, day);
    // The pattern counts digits only; a day such as 2024-02-30 is turned away here.
    if (!date.isValid())
        return {};
    if (!m.hasCaptured(4))
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    // The first three fraction digits are the milliseconds: "5" becomes 500, "123456" becomes 123.
    const QString fraction = m.captured(7).left(3).leftJustified(3, u'0');
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0,
                     m.hasCaptured(7) ? fraction.toInt() : 0);
    if (!time.isValid())
        return {};
    int offset = 0;
    const QString zone = m.captured(8);
    if (zone != QLatin1String("Z")) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        // +05:30 gives (5 * 60 + 30) * 60 = 19800 seconds.
        if (hours > 14 || minutes > 59)
            return {};
        offset = (hours * 60 + minutes) * 60 * (zone.startsWith(u'-') ? -1 : 1);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toUTC();
}

bool ChangedRule::isChanged(const PageEntry &page, const QString &engine,
                            const QDateTime &now) const
{
    // Without a lookup function each page counts as never accepted, hence changed.
    const std::optional<Acceptance> last = m_lookup ? m_lookup(page.url, engine) : std::nullopt;
    if (!last)
        return true;
    // A lastmod that cannot be parsed is treated like a missing one, and the acceptance time
    // decides.
    const QDateTime lastmod = parseLastmod(page.lastmod);
    if (lastmod.isValid()) {
        const QDateTime accepted = parseLastmod(last->lastmod);
        // Accepted without a date of the site's: nothing of the site's to compare with.
        return !accepted.isValid() || lastmod > accepted;
    }
    // With 7 days, an acceptance exactly 7 days before now still holds; one any earlier does not.
    return !last->acceptedAt.isValid() || last->acceptedAt < now.addDays(-m_days);
}

QVector<PageEntry> ChangedRule::changed(const QVector<PageEntry> &pages, const QString &engine,
                                        const QDateTime &now) const
{
    QVector<PageEntry> out;
    for (const PageEntry &page : pages) {
        if (isChanged(page, engine, now))
            out.append(page);
    }
    return out;
}
