#include "pages/SitemapReader.h"

#include "pages/PageLimits.h"

namespace {

// Where the first byte sequence that is not UTF-8 starts; -1 when there is none (a sequence cut
// by either end of the bytes counts as whole).
qsizetype firstInvalidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // Up to three bytes at the start may end a character the piece before began.
    while (i < n && i < 3 && (p[i] & 0xc0) == 0x80)
        ++i;
    while (i < n) {
        const uchar c = p[i];
        const int more = c < 0x80             ? 0
            : (c & 0xe0) == 0xc0 && c >= 0xc2 ? 1
            : (c & 0xf0) == 0xe0              ? 2
            : (c & 0xf8) == 0xf0 && c <= 0xf4 ? 3
                                              : -1;
        if (more < 0)
            return i;
        for (int k = 1; k <= more; ++k) {
            if (i + k < n && (p[i + k] & 0xc0) != 0x80)
                return i;
        }
        i += 1 + more;
    }
    return -1;
}

} // namespace

SitemapReader::SitemapReader(const HostFilter &filter)
    : m_filter(filter)
{
    // Unused while document types are refused; a second bound should that ever change.
    m_xml.setEntityExpansionLimit(1024);
}

bool SitemapReader::fail(const QString &message)
{
    qint64 line = m_xml.lineNumber();
    // The reader decodes each piece as a whole before reading it, so a wrong byte is told at
    // the line where the piece began: the line is found in the piece instead.
    const qsizetype wrong = m_xml.error() == QXmlStreamReader::NotWellFormedError
            && message.contains(QLatin1String("encoded"))
        ? firstInvalidUtf8(m_lastPiece)
        : -1;
    if (wrong >= 0) {
        line += QByteArrayView(m_lastPiece).first(wrong).count('\n');
        m_file.error = QStringLiteral("line %1: the text is not valid UTF-8").arg(line);
        m_done = true;
        return false;
    }
    m_file.error = QStringLiteral("line %1: %2").arg(line).arg(message);
    m_done = true;
    return false;
}

bool SitemapReader::addData(QByteArrayView bytes)
{
    if (!m_file.error.isEmpty())
        return false;
    m_bytes += bytes.size();
    if (m_bytes > PageLimits::kBytesPerFile) {
        m_file.error = QStringLiteral("the file is larger than %1 MB")
                           .arg(PageLimits::kBytesPerFile / (1024 * 1024));
        m_done = true;
        return false;
    }
    m_decoded.resize(m_utf8.requiredSpace(bytes.size()));
    m_utf8.appendToBuffer(m_decoded.data(), bytes);
    if (m_utf8.hasError()) {
        const qsizetype wrong = firstInvalidUtf8(bytes);
        const qint64 line = m_lines + bytes.first(wrong < 0 ? 0 : wrong).count('\n');
        m_file.error = QStringLiteral("line %1: the text is not valid UTF-8").arg(line);
        m_done = true;
        return false;
    }
    m_lines += bytes.count('\n');
    if (m_done)
        return true;
    m_lastPiece = bytes.toByteArray();
    m_xml.addData(m_lastPiece);
    return readTokens();
}

bool SitemapReader::finish()
{
    if (m_done)
        return m_file.error.isEmpty();
    m_done = true;
    if (!m_rootClosed) {
        m_file.error = m_file.kind == SitemapFile::Kind::Unknown && m_bytes == 0
            ? QStringLiteral("the file is empty")
            : QStringLiteral("line %1: the file ends before its end").arg(m_xml.lineNumber());
        return false;
    }
    return m_file.error.isEmpty();
}

bool SitemapReader::readTokens()
{
    while (!m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!startElement())
                return false;
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            if (m_done)
                return m_file.error.isEmpty();
            break;
        case QXmlStreamReader::Characters:
            if (m_field != Field::None)
                m_text += m_xml.text();
            break;
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("a sitemap declares no document type"));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("the entity &%1; is not known").arg(m_xml.name()));
        case QXmlStreamReader::Invalid:
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return true; // more bytes to come
            return fail(m_xml.errorString());
        default:
            break;
        }
    }
    return true;
}

bool SitemapReader::startElement()
{
    ++m_depth;
    const QStringView name = m_xml.name();
    if (m_depth == 1) {
        if (name == u"urlset")
            m_file.kind = SitemapFile::Kind::UrlSet;
        else if (name == u"sitemapindex")
            m_file.kind = SitemapFile::Kind::Index;
        else
            return fail(QStringLiteral("<%1> is not a sitemap's urlset or sitemapindex")
                            .arg(m_xml.qualifiedName()));
        m_namespace = m_xml.namespaceUri().toString();
        return true;
    }
    // Extensions (images, news, alternates) live in their own namespaces and are passed over.
    if (m_xml.namespaceUri() != m_namespace)
        return true;
    if (m_depth == 2) {
        m_inEntry = name == (m_file.kind == SitemapFile::Kind::Index ? u"sitemap" : u"url");
        return true;
    }
    if (m_depth != 3 || !m_inEntry)
        return true;
    if (name == u"loc")
        m_field = Field::Loc;
    else if (name == u"lastmod")
        m_field = Field::Lastmod;
    return true;
}

void SitemapReader::shareLastmod(QString &lastmod)
{
    // Sitemaps often give many pages the same lastmod (a day, the time of a build): those pages
    // then hold one string between them. The distinct ones kept are bounded.
    constexpr qsizetype kDistinct = 4096;
    if (lastmod.isEmpty())
        return;
    const auto met = m_lastmods.constFind(lastmod);
    if (met != m_lastmods.cend())
        lastmod = *met;
    else if (m_lastmods.size() < kDistinct)
        m_lastmods.insert(lastmod);
}

void SitemapReader::endElement()
{
    --m_depth;
    if (m_depth == 0) {
        // The sitemap is whole; what follows is not read.
        m_rootClosed = true;
        m_done = true;
        return;
    }
    if (m_depth == 2) {
        if (m_field != Field::None) {
            // Copied out at its own size: text appended piece by piece grows with room to
            // spare, which each of 50,000 entries would keep. The buffer is used again.
            QString &field = m_field == Field::Loc ? m_entry.url : m_entry.lastmod;
            const QStringView text = QStringView(m_text).trimmed();
            field = field.isEmpty() ? text.toString() : field + text.toString();
            m_text.resize(0);
        }
        m_field = Field::None;
        return;
    }
    if (m_depth != 1 || !m_inEntry)
        return;
    m_inEntry = false;
    PageEntry entry = std::move(m_entry);
    m_entry = PageEntry();
    if (entry.url.isEmpty())
        return;
    const bool index = m_file.kind == SitemapFile::Kind::Index;
    QVector<PageEntry> &list = index ? m_file.sitemaps : m_file.pages;
    if (list.size() >= PageLimits::kUrlsPerFile) {
        m_file.cut = true;
        m_done = true;
        return;
    }
    if (!index && !m_filter.accepts(entry.url)) {
        ++m_file.offHost;
        return;
    }
    shareLastmod(entry.lastmod);
    list.append(std::move(entry));
}
