/*
 * Loads the session, has a PagesReader collect the site's pages, and prints them when it is done.
 * start() may return while the reader is still at work; its finished signal leads to read(), which
 * filters, reports and ends the command. With the changed option the pages are cut down to those
 * ChangedRule picks from recorded acceptances. The listing is written to the console's normal
 * output, while notes, problems and counts go to its error side.
 */
#include "cli/PagesCommand.h"

#include "app/SitePages.h"
#include "app/clsMain.h"
#include "cli/CliConsole.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The engine whose acceptances decide "changed": the IndexNow engines share what they are sent.
const QString kEngine = QStringLiteral("IndexNow");

// One address a line, its lastmod after a tab, handed on a few thousand lines at a time: the
// whole listing is never held beside the pages.
void writeListing(CliConsole &console, const QVector<PageEntry> &pages)
{
    constexpr qsizetype kPiece = 256 * 1024;
    QByteArray out;
    // The size is tested after a whole line, so a piece can run past kPiece by up to one line; the
    // spare 4096 bytes are room for that.
    out.reserve(kPiece + 4096);
    for (const PageEntry &page : pages) {
        out += page.url.toUtf8();
        if (!page.lastmod.isEmpty())
            out += '\t' + page.lastmod.toUtf8();
        out += '\n';
        if (out.size() >= kPiece) {
            console.write(out);
            out.resize(0); // the capacity stays
        }
    }
    console.write(out);
}

// The pages given here may be the changed ones alone, while files, offHost, problems and notes
// describe the whole read.
QByteArray asJson(const QString &site, const PagesResult &result, const QVector<PageEntry> &pages)
{
    QJsonArray list;
    for (const PageEntry &page : pages) {
        QJsonObject entry {{QStringLiteral("url"), page.url}};
        if (!page.lastmod.isEmpty())
            entry.insert(QStringLiteral("lastmod"), page.lastmod);
        list.append(entry);
    }
    const QJsonObject all {
        {QStringLiteral("site"), site},
        {QStringLiteral("pages"), list},
        {QStringLiteral("files"), result.files},
        {QStringLiteral("offHost"), result.offHost},
        {QStringLiteral("problems"), QJsonArray::fromStringList(result.problems)},
        {QStringLiteral("notes"), QJsonArray::fromStringList(result.notes)},
    };
    return QJsonDocument(all).toJson(QJsonDocument::Indented);
}

} // namespace

PagesCommand::PagesCommand(clsMain &core, CliConsole &console, const CliOptions &options,
                           QObject *parent)
    : CliCommand(core, console, parent)
    , m_options(options)
{ }

// Defined here, where PagesReader is a complete type: the header just declares it, and unique_ptr
// needs the full type to delete it.
PagesCommand::~PagesCommand() = default;

void PagesCommand::start()
{
    const QFileInfo info(m_options.session);
    if (!info.isFile() || !info.isReadable())
        return refuse(QStringLiteral("the session file %1 cannot be read").arg(m_options.session));
    m_siteUrl = m_core.loadSessionFile(m_options.session).URL.trimmed();
    if (PagesReader::robotsUrl(m_siteUrl).isEmpty())
        return refuse(
            QStringLiteral("the session's site address %1 is not an http or https address")
                .arg(m_siteUrl));
    SessionPages source = SitePages::source(m_core);
    // An option replaces the session's source as a whole, and a sitemap wins over a list when both
    // are given.
    if (!m_options.sitemap.isEmpty())
        source = SessionPages {m_options.sitemap, QString()};
    else if (!m_options.list.isEmpty())
        source = SessionPages {QString(), m_options.list};

    m_reader = SitePages::newReader(m_core);
    // Connected before the start, so a read that finishes at once is still heard.
    connect(m_reader.get(), &PagesReader::finished, this, &PagesCommand::read);
    SitePages::start(*m_reader, m_siteUrl, source);
}

void PagesCommand::read()
{
    const PagesResult &result = m_reader->result();
    QVector<PageEntry> pages = result.pages;
    if (m_options.changed) {
        const ChangedRule rule(SitePages::acceptances(m_core), SitePages::recentDays(m_core));
        pages = rule.changed(pages, kEngine, QDateTime::currentDateTimeUtc());
        m_console.error(
            QStringLiteral("quorvane-cli: changed since %1 last accepted them: %2 of %3")
                .arg(kEngine)
                .arg(pages.size())
                .arg(result.pages.size()));
    }
    for (const QString &note : result.notes)
        m_console.error(QStringLiteral("note: ") + note);
    for (const QString &problem : result.problems)
        m_console.error(QStringLiteral("error: ") + problem);
    if (m_options.json)
        m_console.write(asJson(m_siteUrl, result, pages));
    else
        writeListing(m_console, pages);
    m_console.error(QStringLiteral("pages: %1; files read: %2; off the site's host, left out: %3")
                        .arg(pages.size())
                        .arg(result.files)
                        .arg(result.offHost));
    // An incomplete read has still printed what it found; the exit status tells that pages may be
    // missing.
    end(result.complete() ? Succeeded : Failed);
}
