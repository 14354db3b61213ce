#pragma once

// Needs the core module: include it only from tests that link it.
#include "LoopbackServer.h"
#include "core/Inet.h"

#include <QSignalSpy>
#include <QTest>

// Sends a GET for path and lets events run until the client reports the answer complete, so
// that its whole body waits to be read.
inline bool fetchCompletedAnswer(Inet &inet, LoopbackServer &server, const QString &path)
{
    QSignalSpy states(&inet, &Inet::StateChanged);
    if (!inet.Execute(server.url(path), QStringLiteral("GET")))
        return false;
    return QTest::qWaitFor(
        [&] {
            for (const auto &args : states) {
                if (args.at(0).toInt() == Inet::icResponseCompleted)
                    return true;
            }
            return false;
        },
        5000);
}
