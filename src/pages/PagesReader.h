#pragma once

#include "core/Inet.h"
#include "pages/HostFilter.h"
#include "pages/PagesResult.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class SitemapDecoder;

// Finds the site's pages: from a sitemap (an index followed to its sitemaps), from a local URL
// list, or from what robots.txt names, else <site>/sitemap.xml. Files are fetched one after the
// other through its own client; finished() ends every reading, also one that found nothing.
class PagesReader : public QObject
{
    Q_OBJECT
public:
    explicit PagesReader(QObject *parent = nullptr);
    ~PagesReader() override;

    // The client the reading uses; set it up (proxy, time-out) before a start.
    Inet &client() { return m_inet; }

    // A sitemap's address (http, https, or a local file's file: address or path).
    void readSitemap(const QString &sitemapUrl, const QString &siteUrl);
    // A local file of one address a line.
    void readList(const QString &path, const QString &siteUrl);
    // The sitemaps robots.txt names at the site's root, else <site>/sitemap.xml.
    void discover(const QString &siteUrl);

    bool isReading() const { return m_reading; }
    const PagesResult &result() const { return m_result; }

    // The robots.txt and default sitemap addresses of a site; invalid for a site address that
    // is not http or https.
    static QUrl robotsUrl(const QString &siteUrl);
    static QUrl defaultSitemapUrl(const QString &siteUrl);

Q_SIGNALS:
    // After each file: how many have been read and how many pages they gave so far.
    void progress(int files, int pages);
    void finished();

private:
    struct Pending {
        QString url;
        int level = 1;
    };

    void begin(const QString &siteUrl);
    void enqueue(const QString &url, int level);
    void fetchNext();
    void onFinished(const RequestResult &result);
    void readRobots(const RequestResult &result);
    void readLocal(const QString &path);
    // One sitemap file's bytes, taken a piece at a time until an empty one; readError, when
    // given, is set once a piece could not be read.
    void readBody(const std::function<QByteArray()> &nextChunk, const QString *readError = nullptr);
    void note(const QString &text);
    void fileFailed(const QString &message);
    void addPages(QVector<PageEntry> pages);
    void end();

    Inet m_inet;
    HostFilter m_filter {QString()};
    PagesResult m_result;
    std::deque<Pending> m_queue;
    QSet<QString> m_seen; // sitemap addresses met
    QSet<QString> m_pageSet; // page addresses kept
    Pending m_current;
    bool m_robots = false; // the request out is robots.txt
    QString m_siteUrl;
    bool m_reading = false;
    bool m_full = false; // the reading's page limit reached
    int m_notesLeftOut = 0;
};
