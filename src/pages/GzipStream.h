#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

// Inflates a gzip stream piece by piece, handing each inflated piece on as it comes. The output
// is bounded before it is reached: a stream that would inflate beyond the limit is refused
// without the excess ever being made.
class GzipStream
{
public:
    // Takes each inflated piece; false stops the stream.
    using Sink = std::function<bool(QByteArrayView)>;

    explicit GzipStream(qint64 outputLimit);
    ~GzipStream();
    GzipStream(const GzipStream &) = delete;
    GzipStream &operator=(const GzipStream &) = delete;

    // True when the bytes start a gzip stream.
    static bool isGzip(QByteArrayView bytes);

    // Feeds compressed bytes; false (with error() set) when they are not gzip, would inflate
    // beyond the limit, or the sink stopped.
    bool feed(QByteArrayView input, const Sink &sink);
    // False (with error() set) when the stream ended before its end.
    bool finish();

    QString error() const { return m_error; }
    qint64 inflated() const { return m_inflated; }

private:
    struct Zlib;

    std::unique_ptr<Zlib> m_zlib;
    qint64 m_limit = 0;
    qint64 m_inflated = 0;
    bool m_ended = false;
    QByteArray m_held;
    QString m_error;
};
