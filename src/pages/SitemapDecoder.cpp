/*
 * Passes a sitemap's bytes to a SitemapReader, through a GzipStream when the first two bytes call
 * for it. addData() takes the pieces, finish() follows the last one and takeResult() comes after
 * that.
 */
#include "pages/SitemapDecoder.h"

#include "pages/PageLimits.h"

SitemapDecoder::SitemapDecoder(const HostFilter &filter)
    : m_reader(filter)
{ }

bool SitemapDecoder::gzipFailed()
{
    // feed() also fails when the reader itself stopped; its own error or entry limit is then the
    // reason, which the gzip message must not hide.
    if (m_reader.result().error.isEmpty() && !m_reader.result().cut)
        m_gzipError = m_gzip->error();
    return false;
}

bool SitemapDecoder::addData(QByteArrayView bytes)
{
    if (!m_gzipError.isEmpty())
        return false;
    QByteArray joined;
    if (!m_started) {
        if (m_head.size() + bytes.size() < 2) {
            m_head += bytes.toByteArray();
            return true;
        }
        m_started = true;
        if (!m_head.isEmpty()) {
            // joined outlives the calls below, which read through bytes.
            joined = m_head + bytes.toByteArray();
            bytes = joined;
            m_head.clear();
        }
        if (GzipStream::isGzip(bytes))
            m_gzip = std::make_unique<GzipStream>(PageLimits::kBytesPerFile);
    }
    if (!m_gzip)
        return m_reader.addData(bytes);
    const bool fed =
        m_gzip->feed(bytes, [this](QByteArrayView piece) { return m_reader.addData(piece); });
    return fed || gzipFailed();
}

bool SitemapDecoder::finish()
{
    if (!m_gzipError.isEmpty())
        return false;
    // A file of a single byte was never told apart, so it goes to the reader as plain text.
    if (!m_started && !m_head.isEmpty())
        m_reader.addData(m_head);
    // After an early stop the gzip data was not fed to its end, so its finish() would report a
    // false error.
    if (m_gzip && !m_reader.result().cut && m_reader.result().error.isEmpty()
        && !m_gzip->finish()) {
        m_gzipError = m_gzip->error();
        return false;
    }
    return m_reader.finish();
}

SitemapFile SitemapDecoder::takeResult()
{
    SitemapFile file = m_reader.takeResult();
    if (!m_gzipError.isEmpty())
        file.error = m_gzipError;
    return file;
}

SitemapFile readSitemap(QByteArrayView bytes, const HostFilter &filter)
{
    SitemapDecoder decoder(filter);
    decoder.addData(bytes);
    decoder.finish();
    return decoder.takeResult();
}
