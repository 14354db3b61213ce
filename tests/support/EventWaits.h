#pragma once

// Waiting on the real event loop, as the program runs, and a loopback port nobody answers on.

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

// Runs the event loop until pred holds or timeoutMs have passed. A real event loop, as the
// program's: the test library's waits sleep between turns, and reading an answer takes a turn
// per chunk.
template <typename Pred> bool runUntil(Pred pred, int timeoutMs = 10000)
{
    if (pred())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pred())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return pred();
}

// A port on 127.0.0.1 where nothing listens: connections to it are refused.
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
