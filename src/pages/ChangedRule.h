#pragma once

#include "pages/PageEntry.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

// An engine's last acceptance (200 or 202) of a page: the lastmod the page carried then (empty
// when it had none) and when, by this machine's clock, it was accepted.
struct Acceptance {
    QString lastmod;
    QDateTime acceptedAt;
};

// The last acceptance of a URL by an engine, or nothing when it never accepted it.
using AcceptanceLookup =
    std::function<std::optional<Acceptance>(const QString &url, const QString &engine)>;

// Which pages count as changed for an engine. The site's dates are only ever compared with the
// site's dates, and this machine's with this machine's.
class ChangedRule
{
public:
    static constexpr int kDefaultDays = 7;

    explicit ChangedRule(AcceptanceLookup lookup, int days = kDefaultDays);

    // Never accepted; a lastmod later than the accepted one (or one where the accepted page
    // had none); without a lastmod, no acceptance within the last `days` days before now.
    bool isChanged(const PageEntry &page, const QString &engine, const QDateTime &now) const;
    QVector<PageEntry> changed(const QVector<PageEntry> &pages, const QString &engine,
                               const QDateTime &now) const;

    // A sitemap lastmod (W3C date and time: a year, a month, a day, or a time with its zone)
    // as an instant; invalid when it is none of these.
    static QDateTime parseLastmod(const QString &lastmod);

private:
    AcceptanceLookup m_lookup;
    int m_days;
};
