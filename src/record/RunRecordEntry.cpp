/*
 * Turns a record entry into one JSON line and back. Writing puts the keys down by hand in a fixed
 * order; reading goes through Qt's parser, takes the keys in any order and insists only on the
 * engine and the outcome. The constants are the very words stored in the file and compared when it
 * is read, so a changed word would make existing records read differently.
 */
#include "record/RunRecordEntry.h"

#include "core/JsonString.h"

#include <QJsonDocument>
#include <QJsonObject>

const QString RunRecordEntry::kSuccess = QStringLiteral("Success");
const QString RunRecordEntry::kUnsuccess = QStringLiteral("Unsuccess");
const QString RunRecordEntry::kStopped = QStringLiteral("Stopped");
// A failure kind, told from the outcome "Stopped" by its field and its small letter.
const QString RunRecordEntry::kStoppedFailure = QStringLiteral("stopped");
const QString RunRecordEntry::kNotSent = QStringLiteral("not sent");

QByteArray RunRecordEntry::toJsonLine() const
{
    // The keys in the order QJsonObject keeps them (sorted), so the line is byte for byte the
    // one QJsonDocument's compact form gave: scripts read these lines.
    QByteArray line;
    // A UTF-16 unit takes at most three bytes in UTF-8, and the 160 is for the keys, numbers and
    // short fields: 100 units reserve 460 bytes. This only spares regrowth; a line with many
    // escapes still grows as needed.
    line.reserve(160 + (engine.size() + address.size() + reason.size()) * 3);
    // Each key with its quotes and marks is added in one go.
    line += "{\"address\":";
    JsonString::append(line, address);
    line += ",\"answerSize\":";
    line += QByteArray::number(answerSize);
    line += ",\"bodySize\":";
    line += QByteArray::number(bodySize);
    line += ",\"engine\":";
    JsonString::append(line, engine);
    line += ",\"failure\":";
    JsonString::append(line, failure);
    line += ",\"httpStatus\":";
    line += QByteArray::number(httpStatus);
    line += ",\"method\":";
    JsonString::append(line, method);
    line += ",\"outcome\":";
    JsonString::append(line, outcome);
    line += ",\"reason\":";
    JsonString::append(line, reason);
    line += ",\"timeMs\":";
    line += QByteArray::number(timeMs);
    line += '}';
    return line;
}

std::optional<RunRecordEntry> RunRecordEntry::fromJsonLine(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    // A line cut short fails to parse, while a whole array such as [1] parses but is no object.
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
    // From here on a missing key, or one of another type, reads as empty or 0 and does not refuse
    // the line.
    entry.method = object.value(QStringLiteral("method")).toString();
    entry.address = object.value(QStringLiteral("address")).toString();
    // Sizes and times are read as 64-bit numbers; toInt() would give 0 for 3000000000.
    entry.bodySize = object.value(QStringLiteral("bodySize")).toInteger();
    entry.httpStatus = object.value(QStringLiteral("httpStatus")).toInt();
    entry.reason = object.value(QStringLiteral("reason")).toString();
    entry.failure = object.value(QStringLiteral("failure")).toString();
    entry.timeMs = object.value(QStringLiteral("timeMs")).toInteger();
    entry.answerSize = object.value(QStringLiteral("answerSize")).toInteger();
    return entry;
}
