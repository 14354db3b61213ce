#include "LoopbackServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <utility>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <sys/socket.h>
#endif

namespace {

constexpr qint64 kStreamPiece = 64 * 1024;
// fillStream() adds pieces while less than this is unsent, so the socket holds less than 256 + 64
// KiB of a stream, whatever its size.
constexpr qint64 kStreamBacklog = 256 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 202:
        return "Accepted";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Lets an answer bring its own version of a header that respond() would otherwise add.
bool hasHeader(const QList<LoopbackServer::Header> &headers, QByteArrayView name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether the client still holds the connection. A client that abandons a request closes it
// at once, but the close may wait in the kernel behind the next request's arrival: it is looked
// for there, so an abandoned request is not counted as outstanding.
bool peerConnected(QTcpSocket *socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return false;
#if defined(Q_OS_UNIX)
    // Peeking leaves the byte for the socket's own read, and the call does not block. A result of
    // 0 means the client has closed its side; EAGAIN or EWOULDBLOCK means an open connection with
    // nothing to read.
    char byte = 0;
    const auto got =
        ::recv(static_cast<int>(socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got == 0)
        return false;
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        return false;
#endif
    return true;
}

} // namespace

// What the server knows about one accepted connection.
struct LoopbackServer::Connection {
    QTcpSocket *socket = nullptr;
    // Bytes received but not yet taken as a request; may hold the start of the next one.
    QByteArray buffer;
    bool busy = false; // answering (or hanging): later requests wait in buffer
    bool answering = false; // a request taken whose answer is not yet handed over whole
    // This flag and the next are acted on by drained(), once the socket has nothing left to write.
    bool closeWhenDrained = false;
    bool resetWhenDrained = false;
    bool closeAfterAnswer = false;
    qint64 streamOffset = 0;
    // Above zero while a stream is under way; drained() goes by this.
    qint64 streamEnd = 0;
    bool streamFiller = false; // one repeated piece instead of numbered blocks
};

LoopbackServer::LoopbackServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_defaultAnswer(Answer::withStatus(404, "<html><body>not found</body></html>"))
{
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackServer::accept);
    // Port 0 lets the system choose a free port, which port() and url() then report.
    m_server->listen(QHostAddress::LocalHost, 0);
}

LoopbackServer::~LoopbackServer()
{
    // Sockets still open would report their disconnection into a half-destroyed server.
    for (auto &[socket, connection] : m_connections) {
        // abort() emits disconnected at once, and the slot for it erases from the map this loop is
        // walking.
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
    m_connections.clear();
}

bool LoopbackServer::isListening() const
{
    return m_server->isListening();
}

quint16 LoopbackServer::port() const
{
    return m_server->serverPort();
}

QString LoopbackServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void LoopbackServer::setAnswer(const QByteArray &path, const Answer &answer)
{
    m_answers.insert(path, answer);
}

void LoopbackServer::setDefaultAnswer(const Answer &answer)
{
    m_defaultAnswer = answer;
}

LoopbackServer::Request LoopbackServer::lastRequest() const
{
    return m_requests.isEmpty() ? Request() : m_requests.last();
}

// A hanging answer stays counted until its client leaves, because nothing clears answering before
// that.
int LoopbackServer::inFlight() const
{
    int count = 0;
    for (const auto &[socket, connection] : m_connections) {
        if (connection->answering && peerConnected(socket))
            ++count;
    }
    return count;
}

// Counts the requests recorded so far, not those arriving after the call.
bool LoopbackServer::waitForRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
}

// The bytes depend only on their position, so a test can check any section of a stream. Each block
// of 8 is its number in 7 hex digits plus a newline. For offset 14 and length 4, block 1 is
// entered at 6 and gives "1" and the newline, then block 2 gives "00". Seven digits repeat after 2
// GiB.
QByteArray LoopbackServer::streamBytes(qint64 offset, qint64 length)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    QByteArray out(length, Qt::Uninitialized);
    char *to = out.data();
    for (qint64 i = 0; i < length;) {
        const qint64 position = offset + i;
        qint64 block = position / 8;
        char text[8];
        text[7] = '\n';
        // Filled from the right, lowest digit first.
        for (int d = 6; d >= 0; --d) {
            text[d] = kDigits[block & 0xF];
            block >>= 4;
        }
        const qint64 skip = position % 8;
        const qint64 take = qMin<qint64>(8 - skip, length - i);
        std::memcpy(to + i, text + skip, size_t(take));
        i += take;
    }
    return out;
}

void LoopbackServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connectionCount;
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        // The map owns the Connection through a pointer, so this address stays valid until the
        // entry is erased.
        Connection *c = connection.get();
        m_connections.emplace(socket, std::move(connection));
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { readFrom(*c); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, c] { drained(*c); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Cut the other slots off first: they hold the Connection that the next line destroys.
            // The socket is still emitting, so it is deleted later.
            socket->disconnect(this);
            m_connections.erase(socket);
            socket->deleteLater();
        });
        // Data that came in before readyRead was connected would otherwise wait for a signal that
        // may not come.
        if (socket->bytesAvailable() > 0)
            readFrom(*c);
    }
}

// The most specific entry wins: for "/add?x=1" an answer set for that whole target, then one for
// "/add", then the default.
const LoopbackServer::Answer &LoopbackServer::answerFor(const Request &request) const
{
    auto it = m_answers.constFind(request.target);
    if (it == m_answers.cend())
        it = m_answers.constFind(request.path());
    return it == m_answers.cend() ? m_defaultAnswer : it.value();
}

void LoopbackServer::readFrom(Connection &connection)
{
    // Read even when busy, so that the next request is kept in the buffer.
    connection.buffer.append(connection.socket->readAll());
    if (connection.busy)
        return;
    const qsizetype headerEnd = connection.buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    Request request;
    // Splitting at the newline leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = connection.buffer.left(headerEnd).split('\n');
    const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
    request.method = words.value(0);
    request.target = words.value(1);
    request.version = words.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append(
                Header(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    }
    // A missing header converts to 0, meaning no body.
    const qint64 bodyLength = request.header("Content-Length").toLongLong();
    const qsizetype bodyStart = headerEnd + 4;
    // Nothing has been taken from the buffer yet, so the next call parses the same headers again
    // with more body behind them.
    if (connection.buffer.size() - bodyStart < bodyLength)
        return; // the rest of the body is still on its way
    request.body = connection.buffer.mid(bodyStart, bodyLength);
    // What remains belongs to a following request and is picked up by finishAnswer().
    connection.buffer.remove(0, bodyStart + bodyLength);
    connection.closeAfterAnswer =
        request.header("Connection").compare("close", Qt::CaseInsensitive) == 0
        || request.version == "HTTP/1.0";

    // Copied before the signal below, so a slot that sets another answer affects later requests
    // only.
    const Answer answer = answerFor(request);
    m_requests.append(request);
    connection.busy = true;
    connection.answering = true;
    // Taken after answering is set, so this request is included.
    m_inFlightPeak = qMax(m_inFlightPeak, inFlight());
    // A held answer is counted before the test hears of its request, so a slot may release it.
    if (answer.held)
        m_held.append({QPointer<QTcpSocket>(connection.socket), answer});
    Q_EMIT requestReceived();

    if (answer.held)
        return;
    if (answer.delayMs > 0) {
        respondLater(connection.socket, answer);
    } else {
        respond(connection, answer);
    }
}

void LoopbackServer::respondLater(QTcpSocket *client, const Answer &answer)
{
    // The client may leave during the delay, which destroys both socket and Connection; hence a
    // guarded pointer and a fresh lookup instead of a reference.
    QPointer<QTcpSocket> socket = client;
    QTimer::singleShot(answer.delayMs, this, [this, socket, answer] {
        if (!socket)
            return;
        auto it = m_connections.find(socket.data());
        if (it != m_connections.end())
            respond(*it->second, answer);
    });
}

int LoopbackServer::releaseHeld()
{
    // The list is emptied first, so answers held while these go out wait for the next release.
    const QList<Held> held = std::exchange(m_held, {});
    int sent = 0;
    for (const Held &h : held) {
        if (!h.socket)
            continue;
        auto it = m_connections.find(h.socket.data());
        if (it == m_connections.end())
            continue;
        // Counts answers whose client is still connected, including those that only start their
        // delay now.
        ++sent;
        if (h.answer.delayMs > 0)
            respondLater(h.socket.data(), h.answer);
        else
            respond(*it->second, h.answer);
    }
    return sent;
}

void LoopbackServer::respond(Connection &connection, const Answer &answer)
{
    // busy and answering stay set: the request remains in flight and later ones on this connection
    // are not read.
    if (answer.behaviour == Behaviour::Hang)
        return;
    if (answer.behaviour == Behaviour::ResetBeforeHeaders) {
        reset(connection);
        return;
    }
    // Either side can ask for the close: the request in readFrom() or the answer here.
    connection.closeAfterAnswer = connection.closeAfterAnswer || answer.closeAfter;

    qint64 announced = answer.body.size();
    // Outside a plain reply the announced length is independent of the body, which is how a body
    // can be cut short.
    if (answer.behaviour != Behaviour::Reply)
        announced = answer.length;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
        + (answer.reason.isEmpty() ? reasonPhrase(answer.status) : answer.reason) + "\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    if (!answer.unannounced && answer.behaviour != Behaviour::CloseUnannounced
        && !hasHeader(answer.headers, "Content-Length"))
        head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
    if (connection.closeAfterAnswer && !hasHeader(answer.headers, "Connection"))
        head += "Connection: close\r\n";
    head += "\r\n";
    connection.socket->write(head);

    switch (answer.behaviour) {
    case Behaviour::ResetAfterHeaders:
        connection.resetWhenDrained = true;
        break;
    case Behaviour::CloseMidBody:
    case Behaviour::CloseUnannounced:
        connection.socket->write(answer.body);
        connection.closeWhenDrained = true;
        break;
    case Behaviour::Stream:
        connection.streamOffset = 0;
        connection.streamEnd = answer.length;
        connection.streamFiller = answer.filler;
        fillStream(connection);
        // fillStream() calls finishAnswer() itself once the last piece is handed over.
        return;
    default:
        connection.socket->write(answer.body);
        finishAnswer(connection);
        return;
    }
    // If everything has already been sent, no bytesWritten would follow to trigger the close or
    // reset; otherwise this returns and the signal does it later.
    drained(connection);
}

void LoopbackServer::fillStream(Connection &connection)
{
    while (connection.streamOffset < connection.streamEnd
           && connection.socket->bytesToWrite() < kStreamBacklog) {
        // The last piece is whatever remains: 150000 bytes go out as 65536, 65536 and 18928.
        const qint64 piece = qMin(kStreamPiece, connection.streamEnd - connection.streamOffset);
        static const QByteArray filler(kStreamPiece, 'x');
        connection.socket->write(connection.streamFiller
                                     ? filler.first(piece)
                                     : streamBytes(connection.streamOffset, piece));
        connection.streamOffset += piece;
    }
    // Reached when the last piece is handed to the socket, not when it has been sent. A stream of
    // size 0 comes straight here.
    if (connection.streamOffset >= connection.streamEnd) {
        connection.streamEnd = 0;
        connection.streamOffset = 0;
        finishAnswer(connection);
    }
}

void LoopbackServer::finishAnswer(Connection &connection)
{
    connection.answering = false;
    if (connection.closeAfterAnswer) {
        // Closes after pending bytes are written. busy stays set, so no further request is taken
        // on this connection.
        connection.socket->disconnectFromHost();
        return;
    }
    connection.busy = false;
    if (!connection.buffer.isEmpty()) {
        // A request that came in while we were answering: handle it on the next turn.
        QPointer<QTcpSocket> socket = connection.socket;
        // Calling readFrom() directly would nest one request inside another for as long as the
        // buffer held more.
        QTimer::singleShot(0, this, [this, socket] {
            if (!socket)
                return;
            auto it = m_connections.find(socket.data());
            if (it != m_connections.end())
                readFrom(*it->second);
        });
    }
}

void LoopbackServer::drained(Connection &connection)
{
    if (connection.streamEnd > 0) {
        fillStream(connection);
        return;
    }
    // bytesWritten also reports partial progress; closing or resetting has to wait for the last
    // byte.
    if (connection.socket->bytesToWrite() > 0)
        return;
    if (connection.resetWhenDrained) {
        // Cleared before the reset, since that ends in the Connection's destruction; nothing may
        // use it afterwards.
        connection.resetWhenDrained = false;
        reset(connection);
    } else if (connection.closeWhenDrained) {
        connection.closeWhenDrained = false;
        connection.answering = false;
        connection.socket->disconnectFromHost();
    }
}

void LoopbackServer::reset(Connection &connection)
{
    connection.answering = false;
    // Copied out so that the calls below do not go through the Connection, which abort() destroys
    // by way of the disconnected slot.
    QTcpSocket *socket = connection.socket;
    // A zero linger time makes the close a reset rather than an orderly end.
#if defined(Q_OS_UNIX)
    struct linger noLinger = {1, 0};
    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger,
                 sizeof(noLinger));
#endif
    socket->abort();
}
