#include "core/Inet.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// A flooding server must not exhaust memory: answers beyond this size fail.
constexpr qint64 kBodyLimit = qint64(256) * 1024 * 1024;
// Once an answer is this large, the manager holds at most this much of it waiting to be taken,
// so a server faster than the taking does not make it pile up.
constexpr qint64 kReadAhead = 1024 * 1024;
constexpr int kMaxRedirects = 5;
constexpr quint16 kDefaultProxyPort = 8080;

// Asks the system for the requests of one manager, leaving the application-wide proxy alone.
// Each answer costs a round trip to the system's proxy resolver, so it is kept for a few
// seconds for its scheme, host and port: engines on one server are not each a new question,
// and a change to the system's settings still shows within seconds.
class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        if (query.queryType() != QNetworkProxyQuery::UrlRequest)
            return systemProxyForQuery(query);
        const QUrl &url = query.url();
        const QString key = url.scheme() + u' ' + url.host() + u' ' + QString::number(url.port());
        QMutexLocker lock(&m_mutex);
        const auto known = m_answers.constFind(key);
        if (known != m_answers.cend() && !known->deadline.hasExpired())
            return known->proxies;
        lock.unlock();
        const QList<QNetworkProxy> proxies = systemProxyForQuery(query);
        lock.relock();
        if (m_answers.size() >= kMaxAnswers)
            m_answers.removeIf([](const auto &entry) { return entry.value().deadline.hasExpired(); });
        if (m_answers.size() >= kMaxAnswers)
            m_answers.clear();
        m_answers.insert(key, {proxies, QDeadlineTimer(kAnswerMs)});
        return proxies;
    }

private:
    static constexpr int kAnswerMs = 5000;
    static constexpr qsizetype kMaxAnswers = 256;

    struct Known {
        QList<QNetworkProxy> proxies;
        QDeadlineTimer deadline;
    };

    QMutex m_mutex;
    QHash<QString, Known> m_answers;
};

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

Inet::Failure failureOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return Inet::Failure::Refused;
    case QNetworkReply::HostNotFoundError:
        return Inet::Failure::HostNotFound;
    case QNetworkReply::TimeoutError:
        return Inet::Failure::TimedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return Inet::Failure::Tls;
    case QNetworkReply::RemoteHostClosedError:
        return Inet::Failure::CutOff;
    default:
        return Inet::Failure::Other;
    }
}

} // namespace

Inet::Inet(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_timeout(new QTimer(this))
{
    m_manager->setProxyFactory(new SystemProxyFactory);
    m_systemProxy = true;
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] {
        failAs(Failure::TimedOut, m_token, 0,
               tr("The request took longer than %n second(s).", nullptr, m_requestTimeout));
    });
}

Inet::~Inet()
{
    Cancel();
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

bool Inet::applyProxy(QString *error)
{
    switch (m_accessType) {
    case icDirect:
        m_manager->setProxy(QNetworkProxy::NoProxy);
        m_systemProxy = false;
        return true;
    case icNamedProxy: {
        QString host;
        quint16 port = 0;
        if (!parseProxy(m_proxy, host, port)) {
            if (error)
                *error = tr("The proxy server \"%1\" is not of the form host:port.").arg(m_proxy);
            return false;
        }
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, port));
        m_systemProxy = false;
        return true;
    }
    default:
        // Set again only after another mode replaced it, so its remembered answers stay.
        if (!m_systemProxy)
            m_manager->setProxyFactory(new SystemProxyFactory);
        m_systemProxy = true;
        return true;
    }
}

bool Inet::Execute(const QString &url, const QString &operation, const QString &body, QString *error)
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
    // The address arrives already URL-encoded; parsing it from its bytes keeps every escape.
    const QUrl target = QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode);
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
    if (!applyProxy(error))
        return false;

    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Quorvane/") + QStringLiteral(QUORVANE_VERSION));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    clearBody();
    m_responseCode = 0;
    m_responseInfo.clear();
    m_failure = Failure::None;
    m_reasonPhrase.clear();
    m_answerSize = 0;
    m_redirectedTo.clear();
    m_headersReported = false;
    m_post = verb == QLatin1String("POST");
    m_postBody = m_post ? body.toUtf8() : QByteArray();
    m_redirectsLeft = kMaxRedirects;
    m_busy = true;
    const quint64 token = ++m_token;

    // Posted before the request starts, so these come ahead of anything the reply reports.
    QMetaObject::invokeMethod(this, [this, token] {
        if (token != m_token || !m_busy)
            return;
        Q_EMIT StateChanged(icHostResolving);
        if (token != m_token || !m_busy)
            return;
        Q_EMIT StateChanged(icConnecting);
    }, Qt::QueuedConnection);

    send(request, token);
    if (m_requestTimeout > 0)
        m_timeout->start(m_requestTimeout * 1000);
    return true;
}

void Inet::send(QNetworkRequest request, quint64 token)
{
    QNetworkReply *reply = nullptr;
    if (m_post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        reply = m_manager->post(request, m_postBody);
    } else {
        // A request redirected from a POST still carries the headers of its body.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
        request.setHeader(QNetworkRequest::ContentLengthHeader, QVariant());
        reply = m_manager->get(request);
    }
    m_reply = reply;

    connect(reply, &QNetworkReply::metaDataChanged, this, [this, token] { headersArrived(token); });
    connect(reply, &QNetworkReply::readyRead, this, [this, token] { readBody(token); });
    connect(reply, &QNetworkReply::finished, this, [this, token] { finish(token); });
}

bool Inet::followRedirect(quint64 token)
{
    const QUrl from = m_reply->url();
    const QUrl to = from.resolved(QUrl::fromEncoded(m_reply->rawHeader("Location"), QUrl::TolerantMode));
    const QString scheme = to.scheme().toLower();
    if (m_redirectsLeft <= 0 || !to.isValid() || to.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || (from.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https")))
        return false;
    --m_redirectsLeft;
    // Only these two keep the operation and its body; the others go on with a GET.
    if (m_responseCode != 307 && m_responseCode != 308) {
        m_post = false;
        m_postBody.clear();
    }
    QNetworkRequest request = m_reply->request();
    request.setUrl(to);
    QNetworkReply *done = m_reply;
    m_reply = nullptr;
    done->disconnect(this);
    done->deleteLater();
    clearBody();
    m_responseCode = 0;
    m_answerSize = 0;
    m_redirectedTo = QString::fromUtf8(to.toEncoded());
    send(request, token);
    return true;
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

void Inet::headersArrived(quint64 token)
{
    if (token != m_token || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        const int code = status.toInt();
        // A redirect is followed; its own headers are not the answer's.
        if (code >= 300 && code < 400 && m_reply->hasRawHeader("Location"))
            return;
        m_responseCode = code;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > kBodyLimit) {
        failAs(Failure::Capped, token, m_responseCode, tr("The answer is larger than %1 bytes.").arg(kBodyLimit));
        return;
    }
    if (m_headersReported)
        return;
    m_headersReported = true;
    Q_EMIT StateChanged(icConnected);
}

void Inet::readBody(quint64 token)
{
    if (token != m_token || !m_reply)
        return;
    const qint64 available = m_reply->bytesAvailable();
    if (m_bodySize + available > kBodyLimit) {
        failAs(Failure::Capped, token, m_responseCode, tr("The answer is larger than %1 bytes.").arg(kBodyLimit));
        return;
    }
    // Kept as the pieces the manager hands over, not copied into one block.
    QByteArray piece = m_reply->readAll();
    if (piece.isEmpty())
        return;
    m_bodySize += piece.size();
    m_answerSize += piece.size();
    m_body.push_back(std::move(piece));
    if (m_bodySize > kReadAhead && m_reply->readBufferSize() == 0)
        m_reply->setReadBufferSize(kReadAhead);
}

void Inet::finish(quint64 token)
{
    if (token != m_token || !m_reply)
        return;
    readBody(token);
    if (token != m_token || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        m_responseCode = status.toInt();
    if (m_reply->error() == QNetworkReply::NoError && m_responseCode >= 300 && m_responseCode < 400
        && m_reply->hasRawHeader("Location")) {
        if (!followRedirect(token))
            failAs(Failure::Redirect, token, m_responseCode, tr("The redirect to \"%1\" was not followed.")
                                            .arg(QString::fromUtf8(m_reply->rawHeader("Location"))));
        return;
    }
    m_reasonPhrase = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (m_reply->error() != QNetworkReply::NoError) {
        const bool refusedByServer = status.isValid() && m_responseCode >= 400;
        failAs(refusedByServer ? Failure::HttpStatus : failureOf(m_reply->error()), token,
               status.isValid() ? m_responseCode : int(m_reply->error()), m_reply->errorString());
        return;
    }
    // A server that answers 400 or above has refused the request, whatever its page says.
    if (m_responseCode >= 400) {
        failAs(Failure::HttpStatus, token, m_responseCode, m_reasonPhrase);
        return;
    }
    m_responseInfo.clear();
    release();
    Q_EMIT StateChanged(icResponseCompleted);
}

void Inet::failAs(Failure failure, quint64 token, int code, const QString &info)
{
    if (token != m_token || !m_busy)
        return;
    m_failure = failure;
    fail(token, code, info);
}

void Inet::fail(quint64 token, int code, const QString &info)
{
    if (token != m_token || !m_busy)
        return;
    m_responseCode = code;
    m_responseInfo = info;
    release();
    clearBody();
    Q_EMIT StateChanged(icError);
}

void Inet::release()
{
    m_busy = false;
    m_timeout->stop();
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    // Disconnected first: abort() reports synchronously, and nothing of this reply counts now.
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}
