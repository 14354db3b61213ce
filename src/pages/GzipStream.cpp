/*
 * Wraps zlib's inflate so that compressed pieces go in through feed() and inflated ones come out
 * through the sink. finish() then tells whether the data stopped at the end of a gzip member.
 * m_ended and m_held carry the place between members from one feed() to the next, and once m_error
 * is set both methods keep returning false.
 */
#include "pages/GzipStream.h"

#include <zlib.h>

#include <array>

namespace {

constexpr int kOutPiece = 64 * 1024;
// 15 window bits, plus 16: a gzip wrapper only.
constexpr int kGzipWindow = 15 + 16;

} // namespace

struct GzipStream::Zlib {
    // Zeroed allocator fields make zlib use its own default allocation.
    z_stream stream {};
    bool open = false;
};

GzipStream::GzipStream(qint64 outputLimit)
    : m_zlib(std::make_unique<Zlib>())
    , m_limit(outputLimit)
{
    m_zlib->open = inflateInit2(&m_zlib->stream, kGzipWindow) == Z_OK;
    if (!m_zlib->open)
        m_error = QStringLiteral("the decompressor could not be started");
}

GzipStream::~GzipStream()
{
    if (m_zlib->open)
        inflateEnd(&m_zlib->stream);
}

bool GzipStream::isGzip(QByteArrayView bytes)
{
    return bytes.size() >= 2 && uchar(bytes[0]) == 0x1f && uchar(bytes[1]) == 0x8b;
}

bool GzipStream::feed(QByteArrayView input, const Sink &sink)
{
    if (!m_error.isEmpty())
        return false;
    // A byte held back at the end of a member, too little to tell whether another follows.
    QByteArray joined;
    if (!m_held.isEmpty()) {
        // joined has to live as long as the loop, since input and next_in point into it.
        joined = m_held + input.toByteArray();
        m_held.clear();
        input = joined;
    }
    z_stream &z = m_zlib->stream;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.data()));
    z.avail_in = uInt(input.size());
    std::array<char, kOutPiece> out;
    for (;;) {
        if (m_ended) {
            if (z.avail_in == 0)
                break;
            const QByteArrayView rest(reinterpret_cast<const char *>(z.next_in),
                                      qsizetype(z.avail_in));
            // One byte cannot be checked against the two-byte gzip mark, so it waits for the next
            // feed() or for finish().
            if (rest.size() < 2) {
                m_held = rest.toByteArray();
                z.avail_in = 0;
                break;
            }
            // Members after the first are allowed by gzip; other bytes after it are not.
            if (!isGzip(rest)) {
                m_error = QStringLiteral("the gzip data is followed by other bytes");
                return false;
            }
            // The reset keeps next_in and avail_in, so inflating goes on at the next member's
            // first byte.
            inflateReset(&z);
            m_ended = false;
        }
        // Never more output room than the limit leaves, plus one byte to see that it would go
        // beyond: a bomb stops at the limit.
        const qint64 room = m_limit - m_inflated + 1;
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        // With a limit of 100 and 100 bytes made, room is 1: a stream ending there passes, one
        // more byte fails the check below.
        z.avail_out = uInt(qMin<qint64>(room, kOutPiece));
        const int result = inflate(&z, Z_NO_FLUSH);
        const qsizetype made = qsizetype(reinterpret_cast<char *>(z.next_out) - out.data());
        // Z_BUF_ERROR only means that no progress was possible, for instance because the input ran
        // out.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            m_error = QStringLiteral("the gzip data is damaged (%1)")
                          .arg(QString::fromLatin1(z.msg ? z.msg : "no detail"));
            return false;
        }
        m_inflated += made;
        // Checked before the sink is called, so the piece that crosses the limit is not handed on.
        if (m_inflated > m_limit) {
            m_error = QStringLiteral("it inflates to more than %1 MB").arg(m_limit / (1024 * 1024));
            return false;
        }
        if (made > 0 && !sink(QByteArrayView(out.data(), made))) {
            m_error = QStringLiteral("reading stopped");
            return false;
        }
        // While output is still being made the loop goes on even with no input left, as zlib may
        // hold more than one piece had room for.
        if (result == Z_STREAM_END)
            m_ended = true;
        else if (made == 0 && (z.avail_in == 0 || result == Z_BUF_ERROR))
            break;
    }
    return true;
}

bool GzipStream::finish()
{
    if (!m_error.isEmpty())
        return false;
    // m_ended starts false, so a stream that was never fed fails here too.
    if (!m_ended || !m_held.isEmpty()) {
        m_error = m_ended ? QStringLiteral("the gzip data is followed by other bytes")
                          : QStringLiteral("the gzip data ends before its end");
        return false;
    }
    return true;
}
