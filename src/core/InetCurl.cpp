/*
 * Runs libcurl's transfers on the Qt event loop and turns what libcurl reports into the client's
 * state. openHandles() makes the handles once and registers the static callbacks, which get the
 * Inet back through their self pointer. libcurl names the sockets and the timeout it waits for,
 * and a notifier that fires passes its event on to drive(). Header lines and body pieces arrive in
 * onHeader() and onBody(), where isRedirect() keeps a redirect's content out of the final answer.
 */
#include "core/InetCurl.h"

#include "core/AddressRange.h"
#include "core/HeaderLine.h"

#include <QTimer>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include <climits>

int Inet::Curl::onSocket(CURL *, curl_socket_t socket, int what, void *self, void *)
{
    auto *inet = static_cast<Inet *>(self);
    Watch &watch = inet->m_curl->watches[socket];
    const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    const auto watchFor = [inet, socket](QSocketNotifier::Type type, int events) {
        auto *notifier = new QSocketNotifier(qintptr(socket), type, inet);
        QObject::connect(notifier, &QSocketNotifier::activated, inet, [inet, socket, events] {
            Watch &w = inet->m_curl->watches[socket];
            if (events == CURL_CSELECT_IN && !w.wantRead) {
                // An idle connection spoke or closed: libcurl looks at it before reusing it.
                w.read->setEnabled(false);
                return;
            }
            inet->drive(qintptr(socket), events);
        });
        return notifier;
    };
    // CURL_POLL_REMOVE leaves both wishes false. The wish is stored even when the read notifier
    // stays on, because its handler tells by it whether a transfer or an idle connection got the
    // event.
    watch.wantRead = wantRead;
    if (wantRead && !watch.read)
        watch.read = watchFor(QSocketNotifier::Read, CURL_CSELECT_IN);
    if (wantWrite && !watch.write)
        watch.write = watchFor(QSocketNotifier::Write, CURL_CSELECT_OUT);
    // For a connection this only turns reading on; for other sockets libcurl watches it also turns
    // reading off at once.
    if (watch.read && (wantRead || !watch.connection))
        watch.read->setEnabled(wantRead);
    // Writing goes off as soon as it is not wanted: an idle connection is nearly always writable,
    // and its notifier would fire again and again.
    if (watch.write)
        watch.write->setEnabled(wantWrite);
    return 0;
}

curl_socket_t Inet::Curl::onOpenSocket(void *self, curlsocktype, curl_sockaddr *address)
{
    Curl &curl = *static_cast<Inet *>(self)->m_curl;
    // The address is the one the name resolved to, so the name itself need not look private.
    // CURL_SOCKET_BAD fails this connection attempt, and refusedInside keeps the reason.
    if (curl.guardInside && isInsideAddress(address->addr)) {
        curl.refusedInside = true;
        return CURL_SOCKET_BAD;
    }
    const curl_socket_t socket = ::socket(address->family, address->socktype, address->protocol);
    if (socket != CURL_SOCKET_BAD)
        curl.watches[socket].connection = true;
    return socket;
}

int Inet::Curl::onCloseSocket(void *self, curl_socket_t socket)
{
    // The entry and its notifiers stay in the map, and onSocket() uses them again when the system
    // reuses the number.
    Watch &watch = static_cast<Inet *>(self)->m_curl->watches[socket];
    // Off before the number can be given to another socket.
    if (watch.read)
        watch.read->setEnabled(false);
    if (watch.write)
        watch.write->setEnabled(false);
    watch.wantRead = false;
    watch.connection = false;
#ifdef Q_OS_WIN
    return ::closesocket(socket);
#else
    return ::close(socket);
#endif
}

int Inet::Curl::onTimer(CURLM *, long timeoutMs, void *self)
{
    QTimer *timer = static_cast<Inet *>(self)->m_curlTimer;
    // libcurl gives -1 for no timeout and 0 for acting at once, which becomes a timer due on the
    // next pass of the event loop. A long can be wider than the timer's int, hence the cut to
    // INT_MAX.
    if (timeoutMs < 0)
        timer->stop();
    else
        timer->start(int(qMin<long>(timeoutMs, INT_MAX)));
    return 0;
}

size_t Inet::Curl::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *inet = static_cast<Inet *>(self);
    const size_t length = size * count;
    const HeaderLine line = HeaderLine::parse(QByteArrayView(data, qsizetype(length)));
    switch (line.kind) {
    case HeaderLine::Kind::Status:
        inet->m_status = line.status;
        inet->m_reason = line.value;
        inet->m_location.clear();
        // Only the last answer's own headers count.
        inet->m_result.retryAfter.clear();
        inet->m_result.date.clear();
        break;
    case HeaderLine::Kind::End:
        // An interim 1xx block ends with an empty line too, but the real answer is still to come.
        if (!(inet->m_status >= 100 && inet->m_status < 200) && !inet->isRedirect()) {
            // The answer's own headers, not a redirect's: state 4 follows.
            inet->m_headersArrived = true;
            inet->m_result.reason = QString::fromLatin1(inet->m_reason);
        }
        break;
    case HeaderLine::Kind::Location:
        inet->m_location = line.value;
        break;
    case HeaderLine::Kind::RetryAfter:
        inet->m_result.retryAfter = line.value;
        break;
    case HeaderLine::Kind::Date:
        inet->m_result.date = line.value;
        break;
    case HeaderLine::Kind::Other:
        break;
    }
    // A count other than the one offered would make libcurl abort the transfer, so lines of no
    // interest are accepted as well.
    return length;
}

size_t Inet::Curl::onBody(char *data, size_t size, size_t count, void *self)
{
    auto *inet = static_cast<Inet *>(self);
    const size_t length = size * count;
    // Chunked answers announce no length, and a redirect's body is read to its end too: the
    // limit holds for all that arrives.
    if (inet->m_wireBytes + qint64(length) > kInetBodyLimit) {
        // Taking fewer bytes than offered ends the transfer with a write error, and m_tooLarge
        // keeps the reason. Pieces arrive unpacked, so a small gzip answer that swells past 256
        // MiB is stopped too.
        inet->m_tooLarge = true;
        return 0;
    }
    inet->m_wireBytes += qint64(length);
    if (inet->isRedirect())
        return length;
    inet->m_headersArrived = true;
    inet->m_result.answerSize += qint64(length);
    inet->m_body.emplace_back(data, qsizetype(length));
    return length;
}

bool Inet::openHandles(QString *error)
{
    Curl &c = *m_curl;
    // A set multi handle marks the setup as done. It is still null after a failed library load, so
    // the next call tries again.
    if (c.multi)
        return true;
    c.api = CurlLibrary::get(error);
    if (!c.api)
        return false;

    c.multi = c.api->multi_init();
    c.api->multi_setopt(c.multi, CURLMOPT_SOCKETFUNCTION, &Curl::onSocket);
    c.api->multi_setopt(c.multi, CURLMOPT_SOCKETDATA, this);
    c.api->multi_setopt(c.multi, CURLMOPT_TIMERFUNCTION, &Curl::onTimer);
    c.api->multi_setopt(c.multi, CURLMOPT_TIMERDATA, this);

    c.easy = c.api->easy_init();
    static const QByteArray agent = QByteArrayLiteral("Quorvane/" QUORVANE_VERSION);
    c.api->easy_setopt(c.easy, CURLOPT_USERAGENT, agent.constData());
    c.api->easy_setopt(c.easy, CURLOPT_NOSIGNAL, 1L);
    // Redirects come back as answers, so that the client decides about the next request itself.
    c.api->easy_setopt(c.easy, CURLOPT_FOLLOWLOCATION, 0L);
    c.api->easy_setopt(c.easy, CURLOPT_PATH_AS_IS, 1L);
    c.api->easy_setopt(c.easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // This refuses an answer whose announced length is over the limit before its body is read;
    // onBody() covers the rest.
    c.api->easy_setopt(c.easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kInetBodyLimit));
    // Otherwise a proxy's reply to CONNECT would reach onHeader() and pass for the server's
    // status.
    c.api->easy_setopt(c.easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    c.api->easy_setopt(c.easy, CURLOPT_ERRORBUFFER, c.error);
    c.api->easy_setopt(c.easy, CURLOPT_HEADERFUNCTION, &Curl::onHeader);
    c.api->easy_setopt(c.easy, CURLOPT_HEADERDATA, this);
    c.api->easy_setopt(c.easy, CURLOPT_WRITEFUNCTION, &Curl::onBody);
    c.api->easy_setopt(c.easy, CURLOPT_WRITEDATA, this);
    c.api->easy_setopt(c.easy, CURLOPT_OPENSOCKETFUNCTION, &Curl::onOpenSocket);
    c.api->easy_setopt(c.easy, CURLOPT_OPENSOCKETDATA, this);
    c.api->easy_setopt(c.easy, CURLOPT_CLOSESOCKETFUNCTION, &Curl::onCloseSocket);
    c.api->easy_setopt(c.easy, CURLOPT_CLOSESOCKETDATA, this);
    // A server that never answers "100 Continue" would hold a large form back for a second.
    c.postHeaders =
        c.api->slist_append(c.postHeaders, "Content-Type: application/x-www-form-urlencoded");
    // A header name with nothing after the colon tells libcurl to leave that header out.
    c.postHeaders = c.api->slist_append(c.postHeaders, "Expect:");
    return true;
}
