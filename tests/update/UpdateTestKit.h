#pragma once

#include "LoopbackServer.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

// What the update tests share: the server paths, the files an update finds and the smallest
// engine data file it takes.
namespace UpdateTestKit {

const QByteArray kEnginePath = "/quorvane/enginedata/engqvr.dat";
const QByteArray kRequestPath = "/quorvane/enginedata/catqvr.dat";
const QByteArray kCategoryPath = "/quorvane/enginedata/category.qvr";

const QByteArray kOldEngines =
    "\"Old Engine\",\"UK\",\"engine\",\"N\",\"GET\",\"http://old.example/\",\"u=<url>\"\r\n";
const QByteArray kOldRequests = "[Old Engine]\r\nOther=1\r\n";
const QByteArray kOldCategories = "Old Category\r\n";
// The smallest engine data file the update takes: one engine and the END record.
const QByteArray kNewEngines =
    "\"New\",\"US\",\"engine\",\"N\",\"GET\",\"http://new.example/\",\"u=<url>\"\r\n"
    "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"";

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The old files in a data directory (ending in a separator).
inline bool writeOldFiles(const QString &data)
{
    for (const auto &[name, bytes] : {std::pair {QStringLiteral("engqvr.dat"), kOldEngines},
                                      std::pair {QStringLiteral("catqvr.dat"), kOldRequests},
                                      std::pair {QStringLiteral("category.qvr"), kOldCategories}}) {
        QFile file(data + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

inline void answerAll(LoopbackServer &server, const QByteArray &engines, const QByteArray &requests,
                      const QByteArray &categories)
{
    server.setAnswer(kEnginePath, LoopbackServer::Answer::ok(engines, "text/plain"));
    server.setAnswer(kRequestPath, LoopbackServer::Answer::ok(requests, "text/plain"));
    server.setAnswer(kCategoryPath, LoopbackServer::Answer::ok(categories, "text/plain"));
}

// The three files of the data directory hold what they held before the update.
inline void verifyOldSet(const QString &data)
{
    QCOMPARE(readAll(data + QStringLiteral("engqvr.dat")), kOldEngines);
    QCOMPARE(readAll(data + QStringLiteral("catqvr.dat")), kOldRequests);
    QCOMPARE(readAll(data + QStringLiteral("category.qvr")), kOldCategories);
}

} // namespace UpdateTestKit
