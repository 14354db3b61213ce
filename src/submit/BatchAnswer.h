#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What one batch's answer means for the engine's batches: accepted, wait and send again, or
// stop; with the reason a user reads. Pure, so every answer is tested without a server.
namespace BatchAnswer {

inline constexpr int kMaxTries = 3;
// The wait when a 429 or 503 names none.
inline constexpr qint64 kDefaultWaitMs = 30 * 1000;

struct Answer {
    int status = 0;
    QByteArray retryAfter; // the header's value, empty when absent
    QByteArray date; // the answer's Date header, the reference for a Retry-After date
};

struct Attempt {
    int tries = 1; // sends of this batch so far, this one included
    qint64 budgetLeftMs = 0; // time left of the time-out budget
    QDateTime now; // this machine's time, used when the answer has no Date
};

enum class Outcome {
    Accepted, // the batch's pages are accepted (200, 202)
    Retry, // wait waitMs, then send the same batch again
    GiveUp, // rate limit outlasted the tries or the budget: stop this engine's batches
    EndEngine, // the engine refused (4xx): stop this engine's batches
    BatchFailed, // this batch failed; the next one may still go
    Stopped, // the user ended the run before the batch's answer (never a verdict of judge)
};

struct Verdict {
    Outcome outcome = Outcome::BatchFailed;
    qint64 waitMs = 0;
    QString reason;
    bool operator==(const Verdict &) const = default;
};

// Milliseconds a Retry-After value asks for: delta seconds, or an HTTP date less reference
// (a date already past is no wait). -1 for a value that is neither.
qint64 retryAfterMs(const QByteArray &value, const QDateTime &reference);

Verdict judge(const Answer &answer, const Attempt &attempt);

} // namespace BatchAnswer
