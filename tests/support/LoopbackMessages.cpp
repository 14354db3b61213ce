// What the loopback server reads and sends: the parts of a request, and the answers a test
// tells it to give.
#include "LoopbackServer.h"

// Names match in any letter case and the first match wins; an absent header gives an empty array,
// the same as an empty value.
QByteArray LoopbackServer::Request::header(QByteArrayView name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

QByteArray LoopbackServer::Request::path() const
{
    QByteArray path = target;
    const qsizetype scheme = path.indexOf("://");
    if (scheme > 0 && !path.startsWith('/')) {
        const qsizetype slash = path.indexOf('/', scheme + 3);
        path = slash < 0 ? QByteArray("/") : path.mid(slash);
    }
    const qsizetype mark = path.indexOf('?');
    return mark < 0 ? path : path.left(mark);
}

// Splits at the first "?" only, so "/add?x=1?a=1" gives "x=1?a=1".
QByteArray LoopbackServer::Request::query() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

LoopbackServer::Answer LoopbackServer::Answer::ok(const QByteArray &body,
                                                  const QByteArray &contentType)
{
    Answer answer;
    answer.body = body;
    answer.headers.append(Header("Content-Type", contentType));
    return answer;
}

// Leaves the reason empty, so respond() fills in the usual phrase for the status.
LoopbackServer::Answer LoopbackServer::Answer::withStatus(int status, const QByteArray &body)
{
    Answer answer;
    answer.status = status;
    answer.body = body;
    answer.headers.append(Header("Content-Type", "text/html"));
    return answer;
}

LoopbackServer::Answer LoopbackServer::Answer::redirect(const QByteArray &location, int status)
{
    Answer answer;
    answer.status = status;
    answer.headers.append(Header("Location", location));
    return answer;
}

LoopbackServer::Answer LoopbackServer::Answer::hang()
{
    Answer answer;
    answer.behaviour = Behaviour::Hang;
    return answer;
}

LoopbackServer::Answer LoopbackServer::Answer::resetBeforeHeaders()
{
    Answer answer;
    answer.behaviour = Behaviour::ResetBeforeHeaders;
    return answer;
}

LoopbackServer::Answer LoopbackServer::Answer::resetAfterHeaders()
{
    Answer answer;
    answer.behaviour = Behaviour::ResetAfterHeaders;
    // A body is promised that respond() never writes, so the client is still waiting for it when
    // the reset comes.
    answer.length = 1000;
    return answer;
}

// The announced length should exceed the part sent: with 100 announced and 40 bytes sent, the
// client misses 60 when the connection closes.
LoopbackServer::Answer LoopbackServer::Answer::closeMidBody(qint64 announcedLength,
                                                            const QByteArray &partSent)
{
    Answer answer;
    answer.behaviour = Behaviour::CloseMidBody;
    answer.length = announcedLength;
    answer.body = partSent;
    return answer;
}

// Stores the size only; fillStream() makes the bytes as they are sent, so a large answer needs no
// large body in memory.
LoopbackServer::Answer LoopbackServer::Answer::stream(qint64 size)
{
    Answer answer;
    answer.behaviour = Behaviour::Stream;
    answer.length = size;
    answer.headers.append(Header("Content-Type", "application/octet-stream"));
    return answer;
}

// The answer waits until releaseHeld(). Like the other modifiers it changes this answer and
// returns it, so calls can be chained.
LoopbackServer::Answer &LoopbackServer::Answer::heldBack()
{
    held = true;
    return *this;
}

// On an answer that is also held, the delay starts at its release.
LoopbackServer::Answer &LoopbackServer::Answer::delayed(int ms)
{
    delayMs = ms;
    return *this;
}

// Appends without replacing. A Content-Length or Connection given here keeps respond() from adding
// its own.
LoopbackServer::Answer &LoopbackServer::Answer::withHeader(const QByteArray &name,
                                                           const QByteArray &value)
{
    headers.append(Header(name, value));
    return *this;
}

LoopbackServer::Answer &LoopbackServer::Answer::closingConnection()
{
    closeAfter = true;
    return *this;
}

// Without a Content-Length, the client can tell the end of the body only by the close.
LoopbackServer::Answer LoopbackServer::Answer::closeUnannounced(const QByteArray &body)
{
    Answer answer;
    answer.behaviour = Behaviour::CloseUnannounced;
    answer.body = body;
    return answer;
}

// Same path as stream(), but one repeated piece is sent in place of numbered blocks, which saves
// computing them.
LoopbackServer::Answer LoopbackServer::Answer::flood(qint64 size)
{
    Answer answer = stream(size);
    answer.filler = true;
    return answer;
}

LoopbackServer::Answer &LoopbackServer::Answer::withReason(const QByteArray &phrase)
{
    reason = phrase;
    return *this;
}

LoopbackServer::Answer &LoopbackServer::Answer::unannouncedLength()
{
    unannounced = true;
    // With no length announced, the closing connection has to mark the end of the body.
    closeAfter = true;
    return *this;
}
