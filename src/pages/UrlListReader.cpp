/*
 * Turns a plain list of addresses into page entries. readUrlListFile loads the bytes and hands
 * them to readUrlList, which settles one encoding for the whole input, then walks it line by line
 * and either keeps an address or counts it as off-host. Both report failure through the error text
 * of the result.
 */
#include "pages/UrlListReader.h"

#include "core/TextCodec.h"
#include "pages/PageLimits.h"

#include <QFile>

UrlListFile readUrlList(QByteArrayView bytes, const HostFilter &filter)
{
    UrlListFile out;
    if (bytes.size() > PageLimits::kBytesPerFile) {
        out.error = QStringLiteral("the file is larger than %1 MB")
                        .arg(PageLimits::kBytesPerFile / (1024 * 1024));
        return out;
    }
    // Decoded a line at a time: the whole file as text would be twice its size beside the pages.
    const bool utf8 = TextCodec::isUtf8(bytes);
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView piece = bytes.sliced(start, end - start);
        const QString decoded = !utf8 ? TextCodec::decodeWindows1252(piece)
            : start == 0              ? TextCodec::decodeUtf8(piece)
                                      : TextCodec::decodeUtf8Exact(piece);
        // Without a final line feed, start becomes size + 1 here and the loop ends. The CR of a CR
        // LF ending is removed by trimmed().
        start = end + 1;
        const QStringView line = QStringView(decoded).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Tested before the filter: once the list is full, the next address sets cut, even one off
        // the host.
        if (out.pages.size() >= PageLimits::kUrlsPerFile) {
            out.cut = true;
            break;
        }
        if (filter.accepts(line))
            out.pages.append(PageEntry {line.toString(), QString()});
        else
            ++out.offHost;
    }
    return out;
}

UrlListFile readUrlListFile(const QString &path, const HostFilter &filter)
{
    UrlListFile out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return out;
    }
    // One byte past the limit is enough to know the file is too large.
    const QByteArray bytes = file.read(PageLimits::kBytesPerFile + 1);
    // A failed read can still return some bytes, so the error state is checked before they are
    // used.
    if (file.error() != QFileDevice::NoError) {
        out.error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return out;
    }
    out = readUrlList(bytes, filter);
    if (!out.error.isEmpty())
        out.error = path + QStringLiteral(": ") + out.error;
    return out;
}
