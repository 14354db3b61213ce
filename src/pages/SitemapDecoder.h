#pragma once

#include "pages/GzipStream.h"
#include "pages/SitemapReader.h"

#include <memory>

// One sitemap file's bytes as they come, plain or gzip (told by the bytes, whatever the name
// or the content type says), read by a SitemapReader; the 50 MB bound holds for what they
// inflate to.
class SitemapDecoder
{
public:
    explicit SitemapDecoder(const HostFilter &filter);

    // False once the file is decided (an error, or the entry limit).
    bool addData(QByteArrayView bytes);
    // False with the error when the file is not a whole sitemap.
    bool finish();

    const SitemapFile &result() const { return m_reader.result(); }
    SitemapFile takeResult();

private:
    bool gzipFailed();

    SitemapReader m_reader;
    std::unique_ptr<GzipStream> m_gzip;
    QByteArray m_head; // the first byte, until a second tells plain from gzip
    bool m_started = false;
    QString m_gzipError;
};

// A whole file's bytes read at once.
SitemapFile readSitemap(QByteArrayView bytes, const HostFilter &filter);
