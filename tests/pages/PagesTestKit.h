#pragma once

// What the page tests share: the fixtures of tests/data/pages, gzip made on the spot, and a
// large sitemap written out.

#include "Fixtures.h"

#include <QByteArray>
#include <QString>

#include <zlib.h>

namespace PagesTestKit {

inline const QString kSite = QStringLiteral("https://www.site.example/");

inline QByteArray fixture(const QString &name)
{
    return Fixtures::readBytes(Fixtures::path(QStringLiteral("pages/") + name));
}

// The bytes as one gzip member.
inline QByteArray gzip(const QByteArray &bytes)
{
    z_stream z {};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(bytes.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// A urlset of count pages https://www.site.example/p<i>, each with a lastmod.
inline QByteArray urlset(int count)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (int i = 0; i < count; ++i)
        out += "<url><loc>https://www.site.example/p" + QByteArray::number(i)
            + "</loc><lastmod>2026-12-01</lastmod></url>\n";
    return out + "</urlset>\n";
}

// A gzip member that inflates to a urlset opening followed by size blanks: a few kilobytes
// standing for far more.
inline QByteArray gzipBomb(qint64 size)
{
    QByteArray body = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">";
    body += QByteArray(size, ' ');
    return gzip(body);
}

} // namespace PagesTestKit
