#pragma once

// What the client's tests share: a loopback server of each test function's own, the states a
// request went through, its answer read in chunks, an environment variable set for a while, a
// port where nothing listens.
#include "core/Inet.h"

#include "LoopbackServer.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <memory>

namespace InetTestKit {

using Answer = LoopbackServer::Answer;

// The set-up of a test class whose functions each talk to a fresh server: the class takes this
// as a base, calls startCase() from its initTestCase() and QVERIFY(newServer()) from its init().
class ServerPerTest
{
protected:
    static void startCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<RequestResult>();
    }
    // False when the new server does not listen.
    bool newServer()
    {
        m_server = std::make_unique<LoopbackServer>();
        return m_server->isListening();
    }

    std::unique_ptr<LoopbackServer> m_server;
};

inline QList<int> states(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).toInt());
    return out;
}

inline bool ended(const QSignalSpy &spy)
{
    const QList<int> seen = states(spy);
    return !seen.isEmpty()
        && (seen.last() == Inet::icError || seen.last() == Inet::icResponseCompleted);
}

inline QByteArray readAll(Inet &inet)
{
    QByteArray all;
    for (QByteArray chunk = inet.GetChunk(1024); !chunk.isEmpty(); chunk = inet.GetChunk(1024)) {
        if (chunk.size() > 1024)
            return "chunk larger than asked";
        all += chunk;
    }
    return all;
}

// The RequestResult of the last request a spy on finished() heard.
inline RequestResult lastResult(const QSignalSpy &spy)
{
    return spy.isEmpty() ? RequestResult() : spy.last().at(0).value<RequestResult>();
}

// Waits until the request spy listens to has ended; false after ten seconds.
inline bool waitEnded(const QSignalSpy &spy)
{
    return QTest::qWaitFor([&spy] { return ended(spy); }, 10000);
}

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// A port on 127.0.0.1 where nothing listens.
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace InetTestKit
