#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>

class QNetworkAccessManager;
class QNetworkRequest;
class QNetworkReply;
class QTimer;

// The HTTP client the windows drive: one request at a time, its progress reported as state
// numbers, its answer body read afterwards in chunks.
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

    // Seconds the whole request may take; 0 means no limit of our own.
    int RequestTimeout() const { return m_requestTimeout; }
    void setRequestTimeout(int seconds);

    bool StillExecuting() const;

    // Starts a request; the operation word is taken in any letter case ("GET", "POST").
    // Returns false, with the reason in *error, when the request cannot be started.
    [[nodiscard]] bool Execute(const QString &url, const QString &operation,
                               const QString &body = QString(), QString *error = nullptr);

    // The next piece of the answer body, at most `size` bytes; empty once the body is
    // exhausted or the request was cancelled.
    QByteArray GetChunk(int size);

    // Abandons the outstanding request: no StateChanged follows for it.
    void Cancel();

    int ResponseCode() const { return m_responseCode; }
    QString ResponseInfo() const { return m_responseInfo; }

    // What became of the last request beyond its state number, for the run record and the
    // command-line checks. Read-only; each new request starts them afresh.
    enum class Failure { None, TimedOut, Refused, HostNotFound, Tls, CutOff, Capped, HttpStatus,
                         Redirect, Other };
    Failure LastFailure() const { return m_failure; }
    // The server's reason phrase of the last answer ("OK", "Not Found"); empty without one.
    QString ReasonPhrase() const { return m_reasonPhrase; }
    // Bytes of the last answer's body that arrived, whether read or not.
    qint64 AnswerSize() const { return m_answerSize; }
    // The address a redirect last led to; empty when the request was not redirected.
    QString RedirectedTo() const { return m_redirectedTo; }

Q_SIGNALS:
    void StateChanged(int state);

private:
    bool applyProxy(QString *error);
    void headersArrived(quint64 token);
    void readBody(quint64 token);
    void finish(quint64 token);
    void send(QNetworkRequest request, quint64 token);
    // Sends the request again to the address a redirect names; false when it may not be followed.
    bool followRedirect(quint64 token);
    void fail(quint64 token, int code, const QString &info);
    void failAs(Failure failure, quint64 token, int code, const QString &info);
    // Ends the outstanding request without reporting anything.
    void release();
    void clearBody();

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_timeout = nullptr;
    // Numbers the requests: whatever a replaced or cancelled request still reports is dropped.
    quint64 m_token = 0;
    bool m_busy = false;
    bool m_headersReported = false;
    int m_accessType = icUseDefault;
    bool m_systemProxy = false; // the manager asks the system's settings
    QString m_proxy;
    // What a redirect sends again: the manager's own following sends the first request twice
    // now and then, so redirects are followed here.
    bool m_post = false;
    QByteArray m_postBody;
    int m_redirectsLeft = 0;
    int m_requestTimeout = 0;
    // The answer body as it came from the manager, read pieces dropped as GetChunk goes on.
    std::deque<QByteArray> m_body;
    qsizetype m_bodySize = 0; // all that arrived, read or not
    qsizetype m_readPos = 0;  // in the first piece
    int m_responseCode = 0;
    QString m_responseInfo;
    Failure m_failure = Failure::None;
    QString m_reasonPhrase;
    qint64 m_answerSize = 0;
    QString m_redirectedTo;
};
