#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One engine's line in the run record: what was sent, what came of it and how long it took.
// Addresses and bodies stand here with the password masked.
struct RunRecordEntry {
    QString engine;
    QString method; // "GET" or "POST"; empty when no request was built
    QString address; // the full address, the query included
    qint64 bodySize = 0;
    // "Success", "Unsuccess", or "Stopped" for an engine the run ended before deciding: the one
    // in flight (failure "stopped") and those it never reached (failure "not sent").
    QString outcome;
    int httpStatus = 0; // 0 when no HTTP answer came
    QString reason; // the reason phrase, or what the failure was
    QString failure; // the failure kind; empty for a success
    qint64 timeMs = 0;
    qint64 answerSize = 0;

    static const QString kSuccess;
    static const QString kUnsuccess;
    static const QString kStopped;
    static const QString kStoppedFailure;
    static const QString kNotSent;

    bool operator==(const RunRecordEntry &) const = default;

    // One JSON object on one line, without the line end.
    QByteArray toJsonLine() const;
    // Nothing when the line is no JSON object naming an engine and an outcome.
    static std::optional<RunRecordEntry> fromJsonLine(const QByteArray &line);
};
