/*
 * Collects a site's page addresses, reading one file at a time. Each public start calls begin() to
 * reset the state; sitemaps then wait in m_queue until fetchNext() takes them, and control comes
 * back through onFinished() when the client is done. readBody() decodes a sitemap, adds its pages
 * and queues the sitemaps it names, so an index is walked level by level. m_current is the file at
 * hand, used for messages and levels, and a reading closes through end().
 */
#include "pages/PagesReader.h"

#include "pages/PageLimits.h"
#include "pages/RobotsSitemaps.h"
#include "pages/SitemapDecoder.h"
#include "pages/UrlListReader.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr int kChunk = 256 * 1024;
constexpr qsizetype kMaxNotes = 100;

bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QUrl webUrl(const QString &text)
{
    // Anything but an http or https address with a host becomes an empty QUrl, which callers test
    // with isEmpty().
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return isWebUrl(url) ? url : QUrl();
}

} // namespace

PagesReader::PagesReader(QObject *parent)
    : QObject(parent)
{
    connect(&m_inet, &Inet::finished, this, &PagesReader::onFinished);
}

PagesReader::~PagesReader() = default;

QUrl PagesReader::robotsUrl(const QString &siteUrl)
{
    QUrl url = webUrl(siteUrl);
    if (url.isEmpty())
        return {};
    // robots.txt is only ever read at the root of the host.
    return url.resolved(QUrl(QStringLiteral("/robots.txt")));
}

QUrl PagesReader::defaultSitemapUrl(const QString &siteUrl)
{
    QUrl url = webUrl(siteUrl);
    if (url.isEmpty())
        return {};
    // A site path of /shop gives /shop/sitemap.xml and an empty path gives /sitemap.xml. The site
    // address's query and fragment would otherwise carry over.
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + QStringLiteral("sitemap.xml"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

void PagesReader::begin(const QString &siteUrl)
{
    // This also replaces what result() refers to, so a caller must take what it needs from one
    // reading before starting the next.
    m_result = PagesResult();
    m_queue.clear();
    m_seen.clear();
    m_pageSet.clear();
    m_filter = HostFilter(siteUrl);
    m_siteUrl = siteUrl;
    m_robots = false;
    m_full = false;
    m_notesLeftOut = 0;
    m_reading = true;
}

void PagesReader::readSitemap(const QString &sitemapUrl, const QString &siteUrl)
{
    begin(siteUrl);
    QUrl url(sitemapUrl.trimmed(), QUrl::StrictMode);
    // A local file may also be named by its path.
    if (url.scheme().isEmpty() && QFileInfo(sitemapUrl.trimmed()).isFile())
        url = QUrl::fromLocalFile(QFileInfo(sitemapUrl.trimmed()).absoluteFilePath());
    // This is the one place where a local file can enter the queue: addresses from robots.txt and
    // from indexes have to be http or https.
    if (!isWebUrl(url) && !(url.isValid() && url.isLocalFile())) {
        m_result.problems
            << QStringLiteral("%1: not an http, https or file address").arg(sitemapUrl);
        return end();
    }
    enqueue(url.toString(), 1);
    fetchNext();
}

void PagesReader::readList(const QString &path, const QString &siteUrl)
{
    begin(siteUrl);
    // The list is read in one go without the queue or the client, so finished() is the only signal
    // this start leads to.
    UrlListFile list = readUrlListFile(path, m_filter);
    if (!list.error.isEmpty()) {
        m_result.problems << list.error;
        return end();
    }
    ++m_result.files;
    m_result.offHost += list.offHost;
    if (list.cut)
        note(QStringLiteral("%1: more than %2 addresses, only the first ones taken")
                 .arg(path)
                 .arg(PageLimits::kUrlsPerFile));
    addPages(std::move(list.pages));
    end();
}

void PagesReader::discover(const QString &siteUrl)
{
    begin(siteUrl);
    const QUrl robots = robotsUrl(siteUrl);
    if (robots.isEmpty()) {
        m_result.problems << QStringLiteral(
                                 "%1: the site's address is not an http or https address")
                                 .arg(siteUrl);
        return end();
    }
    m_robots = true;
    // robots.txt goes around enqueue(), so it does not count towards the file limit. The sitemaps
    // it names start at level 1.
    m_current = Pending {robots.toString(), 0};
    if (!m_inet.Execute(QString::fromUtf8(robots.toEncoded()), QStringLiteral("GET"))) {
        // Cleared because the next answer will be the default sitemap's, which onFinished() would
        // otherwise read as robots.txt.
        m_robots = false;
        enqueue(defaultSitemapUrl(siteUrl).toString(), 1);
        fetchNext();
    }
}

void PagesReader::enqueue(const QString &url, int level)
{
    // Addresses stay in m_seen for the whole reading, so indexes that name each other cannot loop,
    // and its size counts files read, failed and waiting together.
    if (m_seen.contains(url)) {
        note(QStringLiteral("%1: named more than once, read once").arg(url));
        return;
    }
    if (m_seen.size() >= PageLimits::kFiles) {
        note(QStringLiteral("%1: left out, a reading follows at most %2 files")
                 .arg(url)
                 .arg(PageLimits::kFiles));
        return;
    }
    m_seen.insert(url);
    m_queue.push_back(Pending {url, level});
}

void PagesReader::fetchNext()
{
    // Local files and requests that fail to start are dealt with inside the loop. Once a request
    // is out the method returns, and onFinished() calls it again; the reading ends when the queue
    // is empty.
    while (!m_queue.empty()) {
        m_current = m_queue.front();
        m_queue.pop_front();
        QString error;
        const QUrl url(m_current.url);
        if (url.isLocalFile()) {
            readLocal(url.toLocalFile());
            continue;
        }
        if (m_inet.Execute(QString::fromUtf8(url.toEncoded()), QStringLiteral("GET"), QString(),
                           &error))
            return;
        fileFailed(QStringLiteral("could not be fetched: %1").arg(error));
    }
    end();
}

void PagesReader::onFinished(const RequestResult &result)
{
    // An answer that arrives after end() must not add to a result already reported.
    if (!m_reading)
        return;
    if (m_robots) {
        // Cleared first, so that the answers after this one are read as sitemaps.
        m_robots = false;
        readRobots(result);
        return fetchNext();
    }
    if (!result.completed) {
        const int code = result.status;
        // Below 400 the status came but the answer broke off (or none came at all).
        fileFailed(code >= 400 && code < 600
                       ? QStringLiteral("could not be fetched: HTTP %1").arg(code)
                       : QStringLiteral("could not be fetched: no whole answer came"));
    } else {
        readBody([this] { return m_inet.GetChunk(kChunk); });
    }
    fetchNext();
}

void PagesReader::readRobots(const RequestResult &result)
{
    QStringList named;
    // Any other status leaves the list empty and leads to the default sitemap, so a site without
    // robots.txt gets a note, not a problem.
    if (result.status >= 200 && result.status < 300) {
        QByteArray body;
        // The body can run past the limit by part of a chunk: two full chunks make 524288 bytes
        // against 512000, and left() cuts the excess.
        for (QByteArray chunk = m_inet.GetChunk(kChunk);
             !chunk.isEmpty() && body.size() < PageLimits::kRobotsBytes;
             chunk = m_inet.GetChunk(kChunk))
            body += chunk;
        named = robotsSitemaps(body.left(PageLimits::kRobotsBytes));
    }
    if (named.isEmpty()) {
        note(QStringLiteral("%1: names no sitemap, %2 read instead")
                 .arg(m_current.url, defaultSitemapUrl(m_siteUrl).toString()));
        named << defaultSitemapUrl(m_siteUrl).toString();
    }
    for (const QString &url : std::as_const(named))
        enqueue(url, 1);
}

void PagesReader::readLocal(const QString &path)
{
    // Read here rather than through the client: a local file needs none of the network and TLS
    // libraries the client would load for it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fileFailed(QStringLiteral("could not be fetched: %1").arg(file.errorString()));
    QString readError;
    readBody(
        [&] {
            // A failed read gives an empty chunk just as the end of the file does; readError is
            // what tells the two apart.
            const QByteArray chunk = file.read(kChunk);
            if (file.error() != QFileDevice::NoError)
                readError = file.errorString();
            return chunk;
        },
        &readError);
}

void PagesReader::readBody(const std::function<QByteArray()> &nextChunk, const QString *readError)
{
    SitemapDecoder decoder(m_filter);
    // The decoder refuses more once it has an error or reached its entry limit, and the rest of
    // the file is then not read.
    for (QByteArray chunk = nextChunk(); !chunk.isEmpty(); chunk = nextChunk()) {
        if (!decoder.addData(chunk))
            break;
    }
    // Comes before finish(), since a file cut short by a read error would otherwise be reported as
    // a faulty sitemap.
    if (readError && !readError->isEmpty())
        return fileFailed(QStringLiteral("could not be read: %1").arg(*readError));
    decoder.finish();
    SitemapFile file = decoder.takeResult();
    // Nothing of this file has reached m_result yet, so a failure halfway leaves no partial pages
    // behind.
    if (!file.error.isEmpty())
        return fileFailed(file.error);
    ++m_result.files;
    if (file.cut)
        note(QStringLiteral("%1: more than %2 entries, only the first ones read")
                 .arg(m_current.url)
                 .arg(PageLimits::kUrlsPerFile));
    m_result.offHost += file.offHost;
    addPages(std::move(file.pages));
    // A local path gives an address with an empty host, which no web address matches, so the
    // sitemaps of such an index are left out with a note.
    const QUrl parent(m_current.url);
    for (const PageEntry &sitemap : std::as_const(file.sitemaps)) {
        const QUrl child = webUrl(sitemap.url);
        // The sitemap protocol keeps an index's sitemaps on the index's own host; anything else
        // would let a file send the program to any server.
        if (child.isEmpty() || child.host().compare(parent.host(), Qt::CaseInsensitive) != 0) {
            note(QStringLiteral("%1: %2 is not on the index's host, left out")
                     .arg(m_current.url, sitemap.url));
        } else if (m_current.level >= PageLimits::kIndexLevels) {
            note(QStringLiteral("%1: %2 is deeper than %3 levels, left out")
                     .arg(m_current.url, sitemap.url)
                     .arg(PageLimits::kIndexLevels));
        } else {
            // With 3 levels, an index at level 1 queues level 2 and that one level 3. A file at
            // level 3 still gives its pages, but the sitemaps it names are left out.
            enqueue(child.toString(), m_current.level + 1);
        }
    }
    Q_EMIT progress(m_result.files, int(m_result.pages.size()));
}

void PagesReader::note(const QString &text)
{
    // An index of 50,000 entries could otherwise bury the reading under as many lines.
    if (m_result.notes.size() < kMaxNotes)
        m_result.notes << text;
    else
        ++m_notesLeftOut;
}

void PagesReader::fileFailed(const QString &message)
{
    m_result.problems << QStringLiteral("%1: %2").arg(m_current.url, message);
}

void PagesReader::addPages(QVector<PageEntry> pages)
{
    // The pages new to the reading are kept in the file's own list, moved up in place; the first
    // file's list then becomes the reading's, so no second list of its pages is ever held.
    const qsizetype room = PageLimits::kPagesPerReading - m_result.pages.size();
    m_pageSet.reserve(m_pageSet.size() + std::min(pages.size(), room));
    qsizetype kept = 0;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // Tested before the room, so repeated addresses do not set off the limit note. The entry
        // met first wins, along with its lastmod.
        if (m_pageSet.contains(pages.at(i).url))
            continue;
        if (kept >= room) {
            if (!m_full)
                note(QStringLiteral("more than %1 pages: the rest left out")
                         .arg(PageLimits::kPagesPerReading));
            m_full = true;
            break;
        }
        m_pageSet.insert(pages.at(i).url);
        // Until a page is dropped, kept equals i and the move would be onto itself. For A, A, B
        // the second A is skipped, B moves from 2 to 1, and the list is cut to 2.
        if (kept != i)
            pages[kept] = std::move(pages[i]);
        ++kept;
    }
    pages.resize(kept);
    if (m_result.pages.isEmpty())
        m_result.pages = std::move(pages);
    else
        m_result.pages.append(std::move(pages));
}

void PagesReader::end()
{
    // Added directly, because note() at its limit would only raise the counter again. The notes
    // thus end at 101 lines at most.
    if (m_notesLeftOut > 0)
        m_result.notes << QStringLiteral("and %1 notes more of the same kinds").arg(m_notesLeftOut);
    m_notesLeftOut = 0;
    // isReading() is therefore already false by the time finished() is heard.
    m_reading = false;
    m_queue.clear();
    // Told from the event loop, so a caller hears it after the start has returned.
    QMetaObject::invokeMethod(this, &PagesReader::finished, Qt::QueuedConnection);
}
