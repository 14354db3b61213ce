#pragma once

#include "core/InetProxy.h"
#include "core/RequestResult.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

#include <deque>
#include <memory>

class QTimer;

// The HTTP client the windows drive: one request at a time, its progress reported as state
// numbers, its answer body read afterwards in chunks. Built on libcurl's multi interface, run
// by the Qt event loop. When a request ends it hands its RequestResult with finished().
class Inet : public QObject
{
    Q_OBJECT
public:
    // The state numbers of StateChanged.
    enum State {
        icHostResolving = 1,
        icConnecting = 3,
        icConnected = 4,
        icError = 11,
        icResponseCompleted = 12,
    };

    // Proxy modes of AccessType.
    enum Access { icUseDefault = 0, icDirect = 1, icNamedProxy = 2 };

    explicit Inet(QObject *parent = nullptr);
    ~Inet() override;

    int AccessType() const { return m_accessType; }
    void setAccessType(int accessType);

    // host:port of the HTTP proxy used while AccessType is 2.
    QString Proxy() const { return m_proxy; }
    void setProxy(const QString &proxy);

    // Seconds the whole request may take; 0 or less (a hand-edited setting) means the
    // client's own default, so that no server can hold a request for ever.
    static constexpr int kDefaultTimeoutSeconds = 30;
    int RequestTimeout() const { return m_requestTimeout; }
    void setRequestTimeout(int seconds);

    bool StillExecuting() const;

    // Starts a request; the operation word is taken in any letter case ("GET", "POST").
    // A POST body goes as a form unless contentType names its type.
    // Returns false, with the reason in *error, when the request cannot be started.
    [[nodiscard]] bool Execute(const QString &url, const QString &operation,
                               const QString &body = QString(), QString *error = nullptr,
                               const QByteArray &contentType = QByteArray());
    // The same with the body as the bytes that go: a large one is not converted again.
    [[nodiscard]] bool ExecuteUtf8(const QString &url, const QString &operation,
                                   const QByteArray &body, QString *error = nullptr,
                                   const QByteArray &contentType = QByteArray());

    // The next piece of the answer body, at most `size` bytes; empty once the body is
    // exhausted or the request was cancelled.
    QByteArray GetChunk(int size);

    // Abandons the outstanding request: no StateChanged and no finished() follow for it.
    void Cancel();

    using Failure = RequestResult::Failure;

Q_SIGNALS:
    void StateChanged(int state);
    // Right after StateChanged(11) or StateChanged(12), once per request that ended.
    void finished(const RequestResult &result);

private:
    // The libcurl handles, the socket notifiers and libcurl's callbacks.
    struct Curl;

    // Loads libcurl and makes its handles for the first request: libcurl's and the TLS library's
    // loading and set-up would otherwise cost every start of the program, most of which send
    // nothing before long. False, with the reason in *error, when libcurl cannot be loaded.
    bool openHandles(QString *error);
    // The answer being received is a redirect, which is followed rather than kept.
    bool isRedirect() const;
    bool applyProxy(QString *error);
    // Hands the request in m_url to libcurl; false when libcurl refuses it.
    bool send();
    // Lets libcurl work on a socket (or on its timer); the result of the request when it ended.
    int step(qintptr socket, int events);
    // The same from the event loop, then reports what that brought.
    void drive(qintptr socket, int events);
    void reportProgress(quint64 token);
    void transferDone(int result);
    // Sends the request again to the address a redirect names; false when it may not be followed.
    // connectedTo: the address the redirect's answer came from, as libcurl gives it.
    bool followRedirect(const QByteArray &location, const QByteArray &connectedTo);
    void fail(Failure failure, quint64 token, const QString &info);
    // Reports the end of the request: its state, then its result.
    void reportEnd(int state);
    // Ends the outstanding request without reporting anything.
    void release();
    void clearBody();

    std::unique_ptr<Curl> m_curl;
    QTimer *m_curlTimer = nullptr;
    // Reports a request that ended inside Execute, on the next turn of the event loop.
    QTimer *m_endedAtOnce = nullptr;
    quint64 m_endedToken = 0;
    int m_endedResult = 0;
    // Numbers the requests: whatever a replaced or cancelled request still reports is dropped.
    quint64 m_token = 0;
    bool m_busy = false;
    bool m_startReported = false; // states 1 and 3 of this request
    bool m_headersArrived = false; // the answer's own headers, not a redirect's
    bool m_headersReported = false; // state 4
    bool m_tooLarge = false;
    int m_accessType = icUseDefault;
    QString m_proxy;
    // What a redirect sends again; redirects are followed here, never by libcurl. m_url holds at
    // least the scheme and the server.
    QUrl m_url;
    QByteArray m_target; // m_url as it goes on the wire
    bool m_inMulti = false;
    bool m_post = false;
    QByteArray m_postBody;
    int m_redirectsLeft = 0;
    int m_requestTimeout = kDefaultTimeoutSeconds;
    QElapsedTimer m_clock;
    // Every body byte of the request, redirects' included: the size limit holds for them all.
    qint64 m_wireBytes = 0;
    QDeadlineTimer m_deadline;
    // Headers of the answer being received.
    int m_status = 0;
    QByteArray m_reason;
    QByteArray m_location;
    // The answer body as it came from libcurl, read pieces dropped as GetChunk goes on.
    std::deque<QByteArray> m_body;
    qsizetype m_readPos = 0; // in the first piece
    // What finished() will hand, filled in as the request goes: each request starts it afresh.
    RequestResult m_result;
    SystemProxyCache m_systemProxies;
};
