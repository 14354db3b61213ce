#include "core/Inet.h"

#include "core/AddressRange.h"
#include "core/InetCurl.h"
#include "core/ProxyAddress.h"
#include "core/WireAddress.h"

#include <QPointer>
#include <QTimer>

namespace {

constexpr int kMaxRedirects = 5;

Inet::Failure failureOf(CURLcode result)
{
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
        return Inet::Failure::TimedOut;
    case CURLE_COULDNT_CONNECT:
        return Inet::Failure::Refused;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Inet::Failure::HostNotFound;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return Inet::Failure::Tls;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_HTTP2_STREAM:
        return Inet::Failure::CutOff;
    case CURLE_FILESIZE_EXCEEDED:
        return Inet::Failure::Capped;
    default:
        return Inet::Failure::Other;
    }
}

} // namespace

Inet::Inet(QObject *parent)
    : QObject(parent)
    , m_curl(std::make_unique<Curl>())
    , m_curlTimer(new QTimer(this))
    , m_endedAtOnce(new QTimer(this))
{
    m_curlTimer->setSingleShot(true);
    connect(m_curlTimer, &QTimer::timeout, this, [this] { drive(CURL_SOCKET_TIMEOUT, 0); });
    m_endedAtOnce->setSingleShot(true);
    m_endedAtOnce->setInterval(0);
    connect(m_endedAtOnce, &QTimer::timeout, this, [this] {
        const quint64 token = m_endedToken;
        if (token != m_token || !m_busy)
            return;
        reportProgress(token);
        if (token == m_token && m_busy)
            transferDone(m_endedResult);
    });
}

Inet::~Inet()
{
    Cancel();
    // No handles were made before the first request.
    if (!m_curl->api)
        return;
    m_curl->api->multi_cleanup(m_curl->multi);
    m_curl->api->easy_cleanup(m_curl->easy);
    m_curl->api->slist_free_all(m_curl->getHeaders);
    m_curl->api->slist_free_all(m_curl->postHeaders);
    m_curl->api->slist_free_all(m_curl->typedHeaders);
}

void Inet::setAccessType(int accessType)
{
    m_accessType = accessType;
}

void Inet::setProxy(const QString &proxy)
{
    m_proxy = proxy;
}

void Inet::setRequestTimeout(int seconds)
{
    m_requestTimeout = seconds > 0 ? seconds : kDefaultTimeoutSeconds;
}

bool Inet::StillExecuting() const
{
    return m_busy;
}

bool Inet::isRedirect() const
{
    return m_status >= 300 && m_status < 400 && !m_location.isEmpty();
}

bool Inet::applyProxy(QString *error)
{
    QByteArray proxy; // empty: none, and libcurl does not look into the environment itself
    if (m_accessType == icNamedProxy) {
        QString host;
        quint16 port = 0;
        if (!parseProxy(m_proxy, host, port)) {
            if (error)
                *error = tr("The proxy server \"%1\" is not of the form host:port.").arg(m_proxy);
            return false;
        }
        proxy = proxyAddress(QStringLiteral("http"), host, port);
    } else if (m_accessType != icDirect && m_url.scheme() != QLatin1String("file")) {
        const std::optional<QByteArray> system = m_systemProxies.proxyFor(m_url, m_target, error);
        if (!system)
            return false;
        proxy = *system;
    }
    // The named proxy carries every request: libcurl would otherwise still send the hosts of
    // the environment's NO_PROXY straight to their servers. The system's settings keep theirs.
    const int noProxyMode = m_accessType == icNamedProxy ? icNamedProxy : icUseDefault;
    if (noProxyMode != m_curl->noProxyMode) {
        m_curl->api->easy_setopt(m_curl->easy, CURLOPT_NOPROXY,
                                 noProxyMode == icNamedProxy ? ""
                                                             : static_cast<const char *>(nullptr));
        m_curl->noProxyMode = noProxyMode;
    }
    // libcurl copies and looks at the option each time it is set; a run sets the same value.
    if (!m_curl->proxySet || proxy != m_curl->proxy) {
        m_curl->api->easy_setopt(m_curl->easy, CURLOPT_PROXY, proxy.constData());
        m_curl->proxy = proxy;
        m_curl->proxySet = true;
    }
    return true;
}

bool Inet::Execute(const QString &url, const QString &operation, const QString &body,
                   QString *error, const QByteArray &contentType)
{
    return ExecuteUtf8(url, operation, body.toUtf8(), error, contentType);
}

bool Inet::ExecuteUtf8(const QString &url, const QString &operation, const QByteArray &body,
                       QString *error, const QByteArray &contentType)
{
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (m_busy)
        return refuse(tr("A request is still in progress."));
    const QString verb = operation.trimmed().toUpper();
    if (verb != QLatin1String("GET") && verb != QLatin1String("POST"))
        return refuse(tr("The operation \"%1\" is not supported.").arg(operation));
    const QString address = url.trimmed();
    if (address.isEmpty())
        return refuse(tr("No address was given."));
    // The address arrives already URL-encoded: it is sent as it is, only checked here.
    const QByteArray wire = wireAddress(address.toUtf8());
    // The scheme and the server decide whether and where the request may go. The rest, escaped
    // where it must be, is always a valid path and query, and parsing it too would cost more
    // than the rest of this check.
    const QUrl target = QUrl::fromEncoded(wire.left(serverPartEnd(wire)), QUrl::TolerantMode);
    if (!target.isValid())
        return refuse(tr("The address \"%1\" is not valid.").arg(address));
    const QString scheme = target.scheme().toLower();
    const bool isFile = scheme == QLatin1String("file");
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && !isFile)
        return refuse(tr("The address \"%1\" is not an http, https or file address.").arg(address));
    if (!isFile && target.host().isEmpty())
        return refuse(tr("The address \"%1\" names no server.").arg(address));
    if (isFile && verb != QLatin1String("GET"))
        return refuse(tr("A file address can only be read."));

    m_url = target;
    m_target = wire;
    if (!openHandles(error) || !applyProxy(error))
        return false;
    clearBody();
    m_result = RequestResult();
    m_wireBytes = 0;
    m_curl->guardInside = false;
    m_curl->refusedInside = false;
    m_clock.start();
    m_startReported = false;
    m_headersReported = false;
    m_post = verb == QLatin1String("POST");
    m_postBody = m_post ? body : QByteArray();
    // A type with a line break would add a header of the caller's making.
    m_curl->typed = m_post && !contentType.isEmpty() && !contentType.contains('\r')
        && !contentType.contains('\n');
    if (m_curl->typed) {
        m_curl->api->slist_free_all(m_curl->typedHeaders);
        m_curl->typedHeaders = m_curl->api->slist_append(
            nullptr, QByteArray("Content-Type: " + contentType).constData());
        m_curl->typedHeaders = m_curl->api->slist_append(m_curl->typedHeaders, "Expect:");
    }
    m_redirectsLeft = kMaxRedirects;
    m_deadline = QDeadlineTimer(qint64(m_requestTimeout) * 1000);
    if (!send())
        return refuse(tr("The request to \"%1\" could not be started.").arg(address));
    m_busy = true;
    const quint64 token = ++m_token;
    // libcurl's first step is taken here, so the request goes out without waiting for a turn of
    // the event loop. States 1 and 3 come with the first thing the request reports, never from
    // inside Execute; a request that ended at once (a file, a refusal) reports on the next turn.
    const int result = step(CURL_SOCKET_TIMEOUT, 0);
    if (result >= 0) {
        // A zero timer rather than a queued call: starting it needs no wake-up of the event loop.
        m_endedToken = token;
        m_endedResult = result;
        m_endedAtOnce->start();
    }
    return true;
}

bool Inet::send()
{
    CURL *easy = m_curl->easy;
    m_curl->api->easy_setopt(easy, CURLOPT_URL, m_target.constData());
    const char *protocols = m_url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0
        ? "file"
        : "http,https";
    if (protocols != m_curl->protocols) {
        m_curl->api->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
        m_curl->protocols = protocols;
    }
    if (m_post) {
        m_curl->api->easy_setopt(easy, CURLOPT_POST, 1L);
        m_curl->api->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_postBody.size()));
        m_curl->api->easy_setopt(easy, CURLOPT_POSTFIELDS, m_postBody.constData());
        m_curl->api->easy_setopt(easy, CURLOPT_HTTPHEADER,
                                 m_curl->typed ? m_curl->typedHeaders : m_curl->postHeaders);
        // A connection of its own: when a reused one dies after the request went out, the
        // transport would send it again unasked, and a submission goes at most once.
        m_curl->api->easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        m_curl->api->easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    } else {
        m_curl->api->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        m_curl->api->easy_setopt(easy, CURLOPT_HTTPHEADER, m_curl->getHeaders);
        m_curl->api->easy_setopt(easy, CURLOPT_FRESH_CONNECT, 0L);
        m_curl->api->easy_setopt(easy, CURLOPT_FORBID_REUSE, 0L);
    }
    // The time-out holds for the whole request, redirects included.
    const long timeoutMs = long(qMax<qint64>(1, m_deadline.remainingTime()));
    m_curl->api->easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);

    m_status = 0;
    m_reason.clear();
    m_location.clear();
    m_headersArrived = false;
    m_tooLarge = false;
    m_curl->error[0] = '\0';
    m_inMulti = m_curl->api->multi_add_handle(m_curl->multi, easy) == CURLM_OK;
    return m_inMulti;
}

int Inet::step(qintptr socket, int events)
{
    int running = 0;
    m_curl->api->multi_socket_action(m_curl->multi, curl_socket_t(socket), events, &running);
    int result = -1;
    int left = 0;
    while (CURLMsg *message = m_curl->api->multi_info_read(m_curl->multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == m_curl->easy)
            result = int(message->data.result);
    }
    return result;
}

void Inet::drive(qintptr socket, int events)
{
    const quint64 token = m_token;
    const int result = step(socket, events);
    // libcurl has returned: only from here on are states reported and requests ended.
    if (token != m_token || !m_busy || !m_inMulti)
        return;
    reportProgress(token);
    if (token == m_token && m_busy && result >= 0)
        transferDone(result);
}

void Inet::reportProgress(quint64 token)
{
    if (!m_startReported) {
        m_startReported = true;
        Q_EMIT StateChanged(icHostResolving);
        if (token != m_token || !m_busy)
            return;
        Q_EMIT StateChanged(icConnecting);
        if (token != m_token || !m_busy)
            return;
    }
    if (m_headersArrived && !m_headersReported) {
        m_headersReported = true;
        Q_EMIT StateChanged(icConnected);
    }
}

void Inet::transferDone(int result)
{
    const quint64 token = m_token;
    long status = 0;
    m_curl->api->easy_getinfo(m_curl->easy, CURLINFO_RESPONSE_CODE, &status);
    const char *redirect = nullptr;
    m_curl->api->easy_getinfo(m_curl->easy, CURLINFO_REDIRECT_URL, &redirect);
    const QByteArray redirectTo(redirect);
    // Only a redirect asks where the answer came from.
    const char *primaryIp = nullptr;
    m_curl->api->easy_getinfo(m_curl->easy, CURLINFO_PRIMARY_IP, &primaryIp);
    const QByteArray connectedTo(primaryIp);
    m_curl->api->multi_remove_handle(m_curl->multi, m_curl->easy);
    m_inMulti = false;
    const int code = int(status);
    m_result.status = code;

    if (m_curl->refusedInside) {
        fail(Failure::Redirect, token,
             tr("The redirect to \"%1\" leads into a private network and was not followed.")
                 .arg(m_result.redirectedTo));
        return;
    }

    if (result == CURLE_OK && isRedirect()) {
        if (!followRedirect(redirectTo, connectedTo))
            fail(Failure::Redirect, token,
                 tr("The redirect to \"%1\" was not followed.").arg(QString::fromUtf8(m_location)));
        return;
    }
    m_result.reason = QString::fromLatin1(m_reason);
    if (result != CURLE_OK) {
        const auto curlResult = CURLcode(result);
        const Failure failure = m_tooLarge ? Failure::Capped
            : code >= 400                  ? Failure::HttpStatus
                                           : failureOf(curlResult);
        QString info;
        if (failure == Failure::Capped)
            info = tr("The answer is larger than %1 bytes.").arg(kInetBodyLimit);
        else if (failure == Failure::TimedOut)
            info = tr("The request took longer than %n second(s).", nullptr, m_requestTimeout);
        else if (m_curl->error[0] != '\0')
            info = QString::fromUtf8(m_curl->error);
        else
            info = QString::fromUtf8(m_curl->api->easy_strerror(curlResult));
        fail(failure, token, info);
        return;
    }
    // A server that answers 400 or above has refused the request, whatever its page says.
    if (code >= 400) {
        fail(Failure::HttpStatus, token,
             m_reason.isEmpty() ? tr("The server answered %1.").arg(code) : m_result.reason);
        return;
    }
    release();
    reportEnd(icResponseCompleted);
}

bool Inet::followRedirect(const QByteArray &location, const QByteArray &connectedTo)
{
    const QUrl to = QUrl::fromEncoded(location, QUrl::TolerantMode);
    const QString scheme = to.scheme().toLower();
    if (m_redirectsLeft <= 0 || location.isEmpty() || !to.isValid() || to.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || (m_url.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https")))
        return false;
    // A server out on the web may not send the client into this machine or its network. Through
    // a proxy only the names are known; straight to a server, also the address connected to.
    const bool direct = m_curl->proxy.isEmpty();
    const bool fromOutside = !isInsideHost(m_url.host())
        && !(direct && isInsideLiteral(QString::fromLatin1(connectedTo)));
    if (fromOutside && isInsideHost(to.host()))
        return false;
    m_curl->guardInside = fromOutside;
    --m_redirectsLeft;
    // Only these two keep the operation and its body; the others go on with a GET.
    if (m_result.status != 307 && m_result.status != 308) {
        m_post = false;
        m_postBody.clear();
    }
    m_url = to;
    m_target = wireAddress(location);
    m_result.redirectedTo = QString::fromUtf8(m_target);
    clearBody();
    m_result.answerSize = 0;
    applyProxy(nullptr);
    // The proxy may change with the server; the guard holds for connections of our own only.
    m_curl->guardInside = m_curl->guardInside && m_curl->proxy.isEmpty();
    return send();
}

QByteArray Inet::GetChunk(int size)
{
    QByteArray chunk;
    while (chunk.size() < size && !m_body.empty()) {
        const QByteArray &piece = m_body.front();
        const qsizetype take = qMin(qsizetype(size) - chunk.size(), piece.size() - m_readPos);
        chunk.append(piece.constData() + m_readPos, take);
        m_readPos += take;
        if (m_readPos >= piece.size()) {
            // Each piece's memory goes back once it is read: an answer can be large.
            m_body.pop_front();
            m_readPos = 0;
        }
    }
    return chunk;
}

void Inet::clearBody()
{
    m_body.clear();
    m_readPos = 0;
}

void Inet::Cancel()
{
    ++m_token;
    release();
    clearBody();
}

void Inet::fail(Failure failure, quint64 token, const QString &info)
{
    if (token != m_token || !m_busy)
        return;
    m_result.failure = failure;
    m_result.info = info;
    release();
    clearBody();
    reportEnd(icError);
}

void Inet::reportEnd(int state)
{
    RequestResult result = m_result;
    result.completed = state == icResponseCompleted;
    result.elapsedMs = m_clock.elapsed();
    result.timeoutSeconds = m_requestTimeout;
    // A listener to the state may end the client; the result goes out only while it lives.
    const QPointer<Inet> self(this);
    Q_EMIT StateChanged(state);
    if (self)
        Q_EMIT finished(result);
}

void Inet::release()
{
    m_busy = false;
    if (m_inMulti) {
        // Outside any libcurl callback; a connection left mid-answer is closed, not reused.
        m_curl->api->multi_remove_handle(m_curl->multi, m_curl->easy);
        m_inMulti = false;
    }
}
