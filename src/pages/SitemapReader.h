#pragma once

#include "pages/HostFilter.h"
#include "pages/PageEntry.h"

#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringDecoder>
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

    // Reads the next bytes; false once the file is in error. After the root element closes (or
    // the entry limit is reached) nothing more is read, but every byte is still checked.
    bool addData(QByteArrayView bytes);
    // Ends the file; false with the error when it is not a whole sitemap.
    bool finish();

    const SitemapFile &result() const { return m_file; }
    SitemapFile takeResult() { return std::move(m_file); }

private:
    bool readTokens();
    bool startElement();
    void endElement();
    void shareLastmod(QString &lastmod);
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
    // Every byte is checked as UTF-8 as it arrives, what follows the root element too: the XML
    // reader decodes each piece whole before reading it, so without this a file would be judged
    // by where its pieces were cut.
    QStringDecoder m_utf8 {QStringDecoder::Utf8};
    QString m_decoded;
    qint64 m_lines = 1; // lines of the bytes checked so far
    QString m_namespace; // the root element's
    enum class Field { None, Loc, Lastmod } m_field = Field::None;
    QString m_text; // the text of the field being read
    PageEntry m_entry;
    QSet<QString> m_lastmods; // lastmods met, shared by the pages that carry the same one
};
