#pragma once

// What every picture step of the screenshot driver needs: time for the windows to be shown and
// painted, and a widget found by its object name.

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

inline void settle(int ms = 400)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename T> T *find(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}
