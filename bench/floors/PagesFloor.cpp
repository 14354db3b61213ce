// The floor of bench_pages: the bare work of listing a sitemap's pages. It reads the file,
// inflates it with zlib when it is gzip, passes QXmlStreamReader over the bytes keeping only
// each <loc> and <lastmod>, and prints them as quorvane-cli pages prints them.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>
#include <QXmlStreamReader>

#include <zlib.h>

#include <cstdio>

namespace {

// Reads the whole sitemap into memory, unpacks it here if it starts as gzip, then walks the XML
// once and gathers an entry per <url>. Output is built in full and written in one call after the
// parse has succeeded, so malformed XML prints nothing and gives exit status 1.
QByteArray inflated(const QByteArray &packed)
{
    z_stream z {};
    // 15 is zlib's largest window, and adding 16 makes it accept a gzip wrapper only.
    inflateInit2(&z, 15 + 16);
    QByteArray out;
    char piece[64 * 1024];
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    z.avail_in = uInt(packed.size());
    int result = Z_OK;
    // Stops at the end of the stream or at an error, including input that breaks off, and what was
    // unpacked by then is returned.
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(piece);
        z.avail_out = sizeof piece;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(piece, qsizetype(sizeof piece - z.avail_out));
    }
    inflateEnd(&z);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    QByteArray bytes = file.readAll();
    // The two bytes that open every gzip file; the file name plays no part.
    if (bytes.startsWith("\x1f\x8b"))
        bytes = inflated(bytes);

    struct Entry {
        QString loc;
        QString lastmod;
    };
    QVector<Entry> entries;
    QXmlStreamReader xml(bytes);
    // Where text goes at the moment. It is null outside <loc> and <lastmod>, and an end tag clears
    // it, so the white space between elements is dropped.
    QString *field = nullptr;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"url")
                entries.append(Entry());
            else if (!entries.isEmpty() && xml.name() == u"loc")
                field = &entries.last().loc;
            else if (!entries.isEmpty() && xml.name() == u"lastmod")
                field = &entries.last().lastmod;
            break;
        case QXmlStreamReader::Characters:
            // Appends, as the reader may hand over one element's text in several pieces.
            if (field)
                field->append(xml.text());
            break;
        case QXmlStreamReader::EndElement:
            field = nullptr;
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return 1;
    QByteArray out;
    for (const Entry &e : entries)
        out += e.loc.toUtf8() + '\t' + e.lastmod.toUtf8() + '\n';
    return std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size()) ? 0
                                                                                             : 1;
}
