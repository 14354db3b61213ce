/*
 * Runs one reader at a time and turns its pages into rows judged against the ledger. start()
 * replaces the reader and connects it before it begins; the reader's finished signal leads to
 * onFinished(), which builds the rows and then emits finished(). rejudge() takes the same path
 * over the result the reader still holds, without reading again.
 */
#include "app/PagesReading.h"

#include "app/SitePages.h"
#include "app/clsMain.h"

PagesReading::PagesReading(clsMain &core, QObject *parent)
    : QObject(parent)
    , m_core(core)
{ }

PagesReading::~PagesReading() = default;

void PagesReading::start(const QString &siteUrl, const SessionPages &source)
{
    if (m_reader) {
        // Disconnected first, so a late signal of the dropped reader cannot build rows from the
        // new one's result.
        m_reader->disconnect(this);
        m_reader.release()->deleteLater(); // may be inside one of its own signals
    }
    m_rows.clear();
    m_reader = SitePages::newReader(m_core);
    connect(m_reader.get(), &PagesReader::progress, this, &PagesReading::progress);
    connect(m_reader.get(), &PagesReader::finished, this, &PagesReading::onFinished);
    SitePages::start(*m_reader, siteUrl, source);
}

bool PagesReading::isReading() const
{
    return m_reader && m_reader->isReading();
}

const PagesResult &PagesReading::result() const
{
    // Static because the caller gets a reference, which must outlive this call.
    static const PagesResult kNone;
    return m_reader ? m_reader->result() : kNone;
}

void PagesReading::rejudge()
{
    if (!m_reader || m_reader->isReading())
        return;
    onFinished();
}

void PagesReading::onFinished()
{
    m_rows.clear();
    const AcceptanceLookup lookup = SitePages::acceptances(m_core);
    const ChangedRule rule(lookup, SitePages::recentDays(m_core));
    const QString engine = SitePages::pagesEngine();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QVector<PageEntry> &pages = m_reader->result().pages;
    m_rows.reserve(pages.size());
    for (const PageEntry &page : pages) {
        PageRow row {page.url, page.lastmod, QString(), QString(), true};
        if (const std::optional<Acceptance> last = lookup(page.url, engine)) {
            row.lastAccepted = last->acceptedAt.toLocalTime().toString(Qt::ISODate);
            row.engine = engine;
        }
        row.changed = rule.isChanged(page, engine, now);
        m_rows.append(row);
    }
    Q_EMIT finished();
}
