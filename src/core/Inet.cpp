#include "core/Inet.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include <array>
#include <climits>
#include <mutex>
#include <unordered_map>

namespace {

// A flooding server must not exhaust memory: answers beyond this size fail.
constexpr qint64 kBodyLimit = qint64(256) * 1024 * 1024;
constexpr int kMaxRedirects = 5;
constexpr quint16 kDefaultProxyPort = 8080;
// Each system proxy answer costs a round trip to the system's resolver, so it is kept for a few
// seconds per server: engines on one server are not each a new question, and a change to the
// system's settings still shows within seconds.
constexpr int kProxyAnswerMs = 5000;
constexpr qsizetype kMaxProxyAnswers = 256;

// "host:port", "host" or "http://host:port/"; false for anything else.
bool parseProxy(const QString &text, QString &host, quint16 &port)
{
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        rest = rest.mid(7);
    if (rest.endsWith(u'/'))
        rest.chop(1);
    if (rest.isEmpty())
        return false;
    const QUrl url(QStringLiteral("http://") + rest, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery()
        || url.hasFragment() || !url.userInfo().isEmpty() || url.port() == 0)
        return false;
    host = url.host();
    port = quint16(url.port(kDefaultProxyPort));
    return true;
}

QByteArray proxyAddress(const QString &scheme, const QNetworkProxy &proxy)
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(proxy.hostName());
    url.setPort(proxy.port());
    url.setUserName(proxy.user());
    url.setPassword(proxy.password());
    return url.toEncoded();
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The bytes a request line may not carry as they are: controls, space, non-ASCII and a few
// marks; '%' is looked at apart, as it may start an escape.
constexpr std::array<bool, 256> kEscaped = [] {
    std::array<bool, 256> escaped {};
    for (int c = 0; c < 256; ++c)
        escaped[size_t(c)] = c <= 0x20 || c >= 0x7F;
    for (const char c : {'"', '<', '>', '\\', '^', '`', '{', '|', '}'})
        escaped[uchar(c)] = true;
    return escaped;
}();

// Where the scheme and the server part of an address end: at the first '/', '?' or '#' after
// its "//", or at the end.
qsizetype serverPartEnd(const QByteArray &address)
{
    const char *data = address.constData();
    const qsizetype size = address.size();
    const qsizetype authority = address.indexOf("//");
    qsizetype end = authority < 0 ? 0 : authority + 2;
    while (end < size && data[end] != '/' && data[end] != '?' && data[end] != '#')
        ++end;
    return end;
}

// The address as it goes on the wire: the bytes as given, only those no request line may carry
// escaped (non-ASCII as UTF-8, spaces, controls, a '%' that starts no escape). The server part
// stays as it is: libcurl turns an international name into its ASCII form itself.
QByteArray wireAddress(const QByteArray &address)
{
    static const char hex[] = "0123456789ABCDEF";
    const char *data = address.constData();
    const qsizetype size = address.size();
    const qsizetype from = serverPartEnd(address);
    QByteArray out;
    qsizetype copied = 0; // bytes of the address already in out
    for (qsizetype i = from; i < size; ++i) {
        const auto c = uchar(data[i]);
        const bool escape =
            c == '%' ? i + 2 >= size || !isHex(data[i + 1]) || !isHex(data[i + 2]) : kEscaped[c];
        if (!escape)
            continue;
        if (copied == 0)
            out.reserve(size + 16);
        out.append(data + copied, i - copied);
        const char escaped[3] = {'%', hex[c >> 4], hex[c & 0xF]};
        out.append(escaped, 3);
        copied = i + 1;
    }
    // Most addresses arrive encoded already and are sent without a copy.
    if (copied == 0)
        return address;
    out.append(data + copied, size - copied);
    return out;
}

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

// One multi handle with one easy handle reused for every request, and a pair of socket
// notifiers per socket libcurl has used. A notifier is disabled when libcurl lets go of its
// socket, never deleted before the client: libcurl may let go from inside its activated().
// The read notifier of a connection libcurl keeps for the next request stays on until it fires
// or the connection closes: turning it off and on for every request of a run costs the event
// loop a wake-up each time.
struct Inet::Curl {
    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
        bool wantRead = false;
        bool connection = false; // opened by onOpenSocket, closed by onCloseSocket
    };

    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    curl_slist *getHeaders = nullptr;
    curl_slist *postHeaders = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    // The options as last set on the easy handle.
    QByteArray proxy;
    bool proxySet = false;
    const char *protocols = nullptr;
    std::unordered_map<curl_socket_t, Watch> watches;

    // The callbacks only note what happened; requests are started, ended and reported after
    // libcurl has returned.
    static int onSocket(CURL *, curl_socket_t socket, int what, void *self, void *);
    static curl_socket_t onOpenSocket(void *self, curlsocktype, curl_sockaddr *address);
    static int onCloseSocket(void *self, curl_socket_t socket);
    static int onTimer(CURLM *, long timeoutMs, void *self);
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
};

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
    watch.wantRead = wantRead;
    if (wantRead && !watch.read)
        watch.read = watchFor(QSocketNotifier::Read, CURL_CSELECT_IN);
    if (wantWrite && !watch.write)
        watch.write = watchFor(QSocketNotifier::Write, CURL_CSELECT_OUT);
    if (watch.read && (wantRead || !watch.connection))
        watch.read->setEnabled(wantRead);
    if (watch.write)
        watch.write->setEnabled(wantWrite);
    return 0;
}

curl_socket_t Inet::Curl::onOpenSocket(void *self, curlsocktype, curl_sockaddr *address)
{
    const curl_socket_t socket = ::socket(address->family, address->socktype, address->protocol);
    if (socket != CURL_SOCKET_BAD)
        static_cast<Inet *>(self)->m_curl->watches[socket].connection = true;
    return socket;
}

int Inet::Curl::onCloseSocket(void *self, curl_socket_t socket)
{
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
    const QByteArrayView line = QByteArrayView(data, qsizetype(length)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer: an interim one, a redirect's or the final one.
        const qsizetype space = line.indexOf(' ');
        const QByteArrayView rest = space < 0 ? QByteArrayView() : line.sliced(space + 1);
        const qsizetype reason = rest.indexOf(' ');
        inet->m_status = (reason < 0 ? rest : rest.first(reason)).toInt();
        inet->m_reason =
            reason < 0 ? QByteArray() : rest.sliced(reason + 1).trimmed().toByteArray();
        inet->m_location.clear();
    } else if (line.isEmpty()) {
        const bool interim = inet->m_status >= 100 && inet->m_status < 200;
        if (!interim && !inet->isRedirect()) {
            // The answer's status is known from state 4 on.
            inet->m_headersArrived = true;
            inet->m_responseCode = inet->m_status;
            inet->m_reasonPhrase = QString::fromLatin1(inet->m_reason);
        }
    } else if (line.size() > 9 && qstrnicmp(line.data(), "location:", 9) == 0) {
        inet->m_location = line.sliced(9).trimmed().toByteArray();
    }
    return length;
}

size_t Inet::Curl::onBody(char *data, size_t size, size_t count, void *self)
{
    auto *inet = static_cast<Inet *>(self);
    const size_t length = size * count;
    if (inet->isRedirect())
        return length;
    // Chunked answers announce no length: the limit holds for what arrives.
    if (inet->m_bodySize + qint64(length) > kBodyLimit) {
        inet->m_tooLarge = true;
        return 0;
    }
    inet->m_headersArrived = true;
    inet->m_bodySize += qsizetype(length);
    inet->m_answerSize += qint64(length);
    inet->m_body.emplace_back(data, qsizetype(length));
    return length;
}

Inet::Inet(QObject *parent)
    : QObject(parent)
    , m_curl(std::make_unique<Curl>())
    , m_curlTimer(new QTimer(this))
{
    m_curlTimer->setSingleShot(true);
    connect(m_curlTimer, &QTimer::timeout, this, [this] { drive(CURL_SOCKET_TIMEOUT, 0); });
}

void Inet::openHandles()
{
    Curl &c = *m_curl;
    if (c.multi)
        return;
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    c.multi = curl_multi_init();
    curl_multi_setopt(c.multi, CURLMOPT_SOCKETFUNCTION, &Curl::onSocket);
    curl_multi_setopt(c.multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(c.multi, CURLMOPT_TIMERFUNCTION, &Curl::onTimer);
    curl_multi_setopt(c.multi, CURLMOPT_TIMERDATA, this);

    c.easy = curl_easy_init();
    static const QByteArray agent = QByteArrayLiteral("Quorvane/" QUORVANE_VERSION);
    curl_easy_setopt(c.easy, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(c.easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c.easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(c.easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(c.easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kBodyLimit));
    curl_easy_setopt(c.easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(c.easy, CURLOPT_ERRORBUFFER, c.error);
    curl_easy_setopt(c.easy, CURLOPT_HEADERFUNCTION, &Curl::onHeader);
    curl_easy_setopt(c.easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c.easy, CURLOPT_WRITEFUNCTION, &Curl::onBody);
    curl_easy_setopt(c.easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c.easy, CURLOPT_OPENSOCKETFUNCTION, &Curl::onOpenSocket);
    curl_easy_setopt(c.easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(c.easy, CURLOPT_CLOSESOCKETFUNCTION, &Curl::onCloseSocket);
    curl_easy_setopt(c.easy, CURLOPT_CLOSESOCKETDATA, this);
    // A server that never answers "100 Continue" would hold a large form back for a second.
    c.postHeaders =
        curl_slist_append(c.postHeaders, "Content-Type: application/x-www-form-urlencoded");
    c.postHeaders = curl_slist_append(c.postHeaders, "Expect:");
}

Inet::~Inet()
{
    Cancel();
    curl_multi_cleanup(m_curl->multi);
    curl_easy_cleanup(m_curl->easy);
    curl_slist_free_all(m_curl->getHeaders);
    curl_slist_free_all(m_curl->postHeaders);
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
    m_requestTimeout = qMax(0, seconds);
}

bool Inet::StillExecuting() const
{
    return m_busy;
}

bool Inet::isRedirect() const
{
    return m_status >= 300 && m_status < 400 && !m_location.isEmpty();
}

QByteArray Inet::systemProxyFor(const QUrl &server, const QByteArray &address)
{
    const QString key =
        server.scheme() + u' ' + server.host() + u' ' + QString::number(server.port());
    const auto known = m_knownProxies.constFind(key);
    if (known != m_knownProxies.cend() && !known->deadline.hasExpired())
        return known->proxy;
    QByteArray proxy; // empty: straight to the server
    const QList<QNetworkProxy> answers = QNetworkProxyFactory::systemProxyForQuery(
        QNetworkProxyQuery(QUrl::fromEncoded(address, QUrl::TolerantMode)));
    for (const QNetworkProxy &answer : answers) {
        if (answer.type() == QNetworkProxy::HttpProxy
            || answer.type() == QNetworkProxy::HttpCachingProxy)
            proxy = proxyAddress(QStringLiteral("http"), answer);
        else if (answer.type() == QNetworkProxy::Socks5Proxy)
            proxy = proxyAddress(QStringLiteral("socks5h"), answer);
        else if (answer.type() != QNetworkProxy::NoProxy)
            continue;
        break;
    }
    if (m_knownProxies.size() >= kMaxProxyAnswers)
        m_knownProxies.removeIf(
            [](const auto &entry) { return entry.value().deadline.hasExpired(); });
    if (m_knownProxies.size() >= kMaxProxyAnswers)
        m_knownProxies.clear();
    m_knownProxies.insert(key, {proxy, QDeadlineTimer(kProxyAnswerMs)});
    return proxy;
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
        QNetworkProxy named(QNetworkProxy::HttpProxy, host, port);
        proxy = proxyAddress(QStringLiteral("http"), named);
    } else if (m_accessType != icDirect && m_url.scheme() != QLatin1String("file")) {
        proxy = systemProxyFor(m_url, m_target);
    }
    // libcurl copies and looks at the option each time it is set; a run sets the same value.
    if (!m_curl->proxySet || proxy != m_curl->proxy) {
        curl_easy_setopt(m_curl->easy, CURLOPT_PROXY, proxy.constData());
        m_curl->proxy = proxy;
        m_curl->proxySet = true;
    }
    return true;
}

bool Inet::Execute(const QString &url, const QString &operation, const QString &body,
                   QString *error)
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
    openHandles();
    if (!applyProxy(error))
        return false;
    clearBody();
    m_responseCode = 0;
    m_responseInfo.clear();
    m_failure = Failure::None;
    m_reasonPhrase.clear();
    m_answerSize = 0;
    m_redirectedTo.clear();
    m_startReported = false;
    m_headersReported = false;
    m_post = verb == QLatin1String("POST");
    m_postBody = m_post ? body.toUtf8() : QByteArray();
    m_redirectsLeft = kMaxRedirects;
    m_deadline = m_requestTimeout > 0 ? QDeadlineTimer(qint64(m_requestTimeout) * 1000)
                                      : QDeadlineTimer(QDeadlineTimer::Forever);
    if (!send())
        return refuse(tr("The request to \"%1\" could not be started.").arg(address));
    m_busy = true;
    const quint64 token = ++m_token;
    // libcurl's first step is taken here, so the request goes out without waiting for a turn of
    // the event loop. States 1 and 3 come with the first thing the request reports, never from
    // inside Execute; a request that ended at once (a file, a refusal) reports on the next turn.
    const int result = step(CURL_SOCKET_TIMEOUT, 0);
    if (result >= 0) {
        QMetaObject::invokeMethod(
            this,
            [this, token, result] {
                if (token != m_token || !m_busy)
                    return;
                reportProgress(token);
                if (token == m_token && m_busy)
                    transferDone(result);
            },
            Qt::QueuedConnection);
    }
    return true;
}

bool Inet::send()
{
    CURL *easy = m_curl->easy;
    curl_easy_setopt(easy, CURLOPT_URL, m_target.constData());
    const char *protocols = m_url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0
        ? "file"
        : "http,https";
    if (protocols != m_curl->protocols) {
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
        m_curl->protocols = protocols;
    }
    if (m_post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_postBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_postBody.constData());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_curl->postHeaders);
        // A connection of its own: when a reused one dies after the request went out, the
        // transport would send it again unasked, and a submission goes at most once.
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_curl->getHeaders);
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 0L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 0L);
    }
    // The time-out holds for the whole request, redirects included.
    long timeoutMs = 0;
    if (!m_deadline.isForever())
        timeoutMs = long(qMax<qint64>(1, m_deadline.remainingTime()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);

    m_status = 0;
    m_reason.clear();
    m_location.clear();
    m_headersArrived = false;
    m_tooLarge = false;
    m_curl->error[0] = '\0';
    m_inMulti = curl_multi_add_handle(m_curl->multi, easy) == CURLM_OK;
    return m_inMulti;
}

int Inet::step(qintptr socket, int events)
{
    int running = 0;
    curl_multi_socket_action(m_curl->multi, curl_socket_t(socket), events, &running);
    int result = -1;
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_curl->multi, &left)) {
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
    curl_easy_getinfo(m_curl->easy, CURLINFO_RESPONSE_CODE, &status);
    const char *redirect = nullptr;
    curl_easy_getinfo(m_curl->easy, CURLINFO_REDIRECT_URL, &redirect);
    const QByteArray redirectTo(redirect);
    curl_multi_remove_handle(m_curl->multi, m_curl->easy);
    m_inMulti = false;
    const int code = int(status);

    if (result == CURLE_OK && isRedirect()) {
        m_responseCode = code;
        if (!followRedirect(redirectTo))
            fail(Failure::Redirect, token, code,
                 tr("The redirect to \"%1\" was not followed.").arg(QString::fromUtf8(m_location)));
        return;
    }
    m_reasonPhrase = QString::fromLatin1(m_reason);
    if (result != CURLE_OK) {
        const auto curlResult = CURLcode(result);
        const Failure failure = m_tooLarge ? Failure::Capped
            : code >= 400                  ? Failure::HttpStatus
                                           : failureOf(curlResult);
        QString info;
        if (failure == Failure::Capped)
            info = tr("The answer is larger than %1 bytes.").arg(kBodyLimit);
        else if (failure == Failure::TimedOut && !m_deadline.isForever())
            info = tr("The request took longer than %n second(s).", nullptr, m_requestTimeout);
        else if (m_curl->error[0] != '\0')
            info = QString::fromUtf8(m_curl->error);
        else
            info = QString::fromUtf8(curl_easy_strerror(curlResult));
        fail(failure, token, code > 0 ? code : result, info);
        return;
    }
    // A server that answers 400 or above has refused the request, whatever its page says.
    if (code >= 400) {
        fail(Failure::HttpStatus, token, code,
             m_reason.isEmpty() ? tr("The server answered %1.").arg(code) : m_reasonPhrase);
        return;
    }
    m_responseCode = code;
    m_responseInfo.clear();
    release();
    Q_EMIT StateChanged(icResponseCompleted);
}

bool Inet::followRedirect(const QByteArray &location)
{
    const QUrl to = QUrl::fromEncoded(location, QUrl::TolerantMode);
    const QString scheme = to.scheme().toLower();
    if (m_redirectsLeft <= 0 || location.isEmpty() || !to.isValid() || to.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || (m_url.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https")))
        return false;
    --m_redirectsLeft;
    // Only these two keep the operation and its body; the others go on with a GET.
    if (m_responseCode != 307 && m_responseCode != 308) {
        m_post = false;
        m_postBody.clear();
    }
    m_url = to;
    m_target = wireAddress(location);
    m_redirectedTo = QString::fromUtf8(m_target);
    clearBody();
    m_responseCode = 0;
    m_answerSize = 0;
    applyProxy(nullptr);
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
    m_bodySize = 0;
    m_readPos = 0;
}

void Inet::Cancel()
{
    ++m_token;
    release();
    clearBody();
}

void Inet::fail(Failure failure, quint64 token, int code, const QString &info)
{
    if (token != m_token || !m_busy)
        return;
    m_failure = failure;
    m_responseCode = code;
    m_responseInfo = info;
    release();
    clearBody();
    Q_EMIT StateChanged(icError);
}

void Inet::release()
{
    m_busy = false;
    if (m_inMulti) {
        // Outside any libcurl callback; a connection left mid-answer is closed, not reused.
        curl_multi_remove_handle(m_curl->multi, m_curl->easy);
        m_inMulti = false;
    }
}
