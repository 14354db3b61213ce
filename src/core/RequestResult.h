#pragma once

#include <QByteArray>
#include <QString>

// What became of one request of the client, handed over once when it has ended.
struct RequestResult {
    enum class Failure {
        None,
        TimedOut,
        Refused,
        HostNotFound,
        Tls,
        CutOff,
        Capped,
        HttpStatus,
        Redirect,
        Other
    };

    bool completed = false; // state 12; false: state 11
    int status = 0; // the last answer's HTTP status; 0 without one
    QString reason; // the server's reason phrase of the last answer, as it came
    Failure failure = Failure::None;
    QString info; // why it failed, in the client's words; empty when completed
    qint64 answerSize = 0; // bytes of the answer's body that arrived
    QString redirectedTo; // where a redirect last led; empty when not redirected
    QByteArray retryAfter; // the last answer's Retry-After value; empty when absent
    QByteArray date; // the last answer's Date value; empty when absent
    qint64 elapsedMs = 0;
    int timeoutSeconds = 0; // the limit the request ran under
};

// A failure in the few words the run record and the checks give it ("refused", "time-out
// after 30 s"); "other" for None and Other.
QString failureWords(RequestResult::Failure failure, int timeoutSeconds);
