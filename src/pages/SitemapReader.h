#pragma once

#include "pages/HostFilter.h"
#include "pages/PageEntry.h"

#include <QByteArrayView>
#include <QString>
#include <QVector>
#include <QXmlStreamReader>

// What one sitemap file held.
struct SitemapFile {
    enum class Kind { Unknown, UrlSet, Index };

    Kind kind = Kind::Unknown;
    QVector<PageEntry> pages; // a urlset's pages on the site's host
    QVector<PageEntry> sitemaps; // an index's sitemaps
    int offHost = 0; // a urlset's addresses off the site's host, left out
    bool cut = false; // more than 50,000 entries: only the first ones were read
    QString error; // empty when the file was read
};

// Reads one sitemap (a urlset or a sitemap index) as its bytes arrive, streamed: nothing but
// the entries is kept. A document type declaration is refused, so no entity of the file's own
// is ever expanded and no external one fetched.
class SitemapReader
{
public:
    explicit SitemapReader(const HostFilter &filter);

    // Reads the next bytes; false once the file is decided (an error, or the entry limit).
    bool addData(QByteArrayView bytes);
    // Ends the file; false with the error when it is not a whole sitemap.
    bool finish();

    const SitemapFile &result() const { return m_file; }
    SitemapFile takeResult() { return std::move(m_file); }

private:
    bool readTokens();
    bool startElement();
    void endElement();
    bool fail(const QString &message);

    HostFilter m_filter;
    QXmlStreamReader m_xml;
    SitemapFile m_file;
    qint64 m_bytes = 0;
    bool m_done = false;
    int m_depth = 0;
    bool m_inEntry = false; // within a <url> or <sitemap>
    bool m_rootClosed = false;
    QByteArray m_lastPiece;
    QString m_namespace; // the root element's
    enum class Field { None, Loc, Lastmod } m_field = Field::None;
    PageEntry m_entry;
};
