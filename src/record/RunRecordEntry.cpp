#include "record/RunRecordEntry.h"

#include <QJsonDocument>
#include <QJsonObject>

const QString RunRecordEntry::kSuccess = QStringLiteral("Success");
const QString RunRecordEntry::kUnsuccess = QStringLiteral("Unsuccess");
const QString RunRecordEntry::kStopped = QStringLiteral("Stopped");
const QString RunRecordEntry::kStoppedFailure = QStringLiteral("stopped");
const QString RunRecordEntry::kNotSent = QStringLiteral("not sent");

QByteArray RunRecordEntry::toJsonLine() const
{
    QJsonObject object;
    object.insert(QStringLiteral("engine"), engine);
    object.insert(QStringLiteral("method"), method);
    object.insert(QStringLiteral("address"), address);
    object.insert(QStringLiteral("bodySize"), bodySize);
    object.insert(QStringLiteral("outcome"), outcome);
    object.insert(QStringLiteral("httpStatus"), httpStatus);
    object.insert(QStringLiteral("reason"), reason);
    object.insert(QStringLiteral("failure"), failure);
    object.insert(QStringLiteral("timeMs"), timeMs);
    object.insert(QStringLiteral("answerSize"), answerSize);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<RunRecordEntry> RunRecordEntry::fromJsonLine(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue engine = object.value(QStringLiteral("engine"));
    const QJsonValue outcome = object.value(QStringLiteral("outcome"));
    if (!engine.isString() || !outcome.isString())
        return std::nullopt;
    RunRecordEntry entry;
    entry.engine = engine.toString();
    entry.outcome = outcome.toString();
    entry.method = object.value(QStringLiteral("method")).toString();
    entry.address = object.value(QStringLiteral("address")).toString();
    entry.bodySize = object.value(QStringLiteral("bodySize")).toInteger();
    entry.httpStatus = object.value(QStringLiteral("httpStatus")).toInt();
    entry.reason = object.value(QStringLiteral("reason")).toString();
    entry.failure = object.value(QStringLiteral("failure")).toString();
    entry.timeMs = object.value(QStringLiteral("timeMs")).toInteger();
    entry.answerSize = object.value(QStringLiteral("answerSize")).toInteger();
    return entry;
}
