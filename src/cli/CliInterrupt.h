#pragma once

#include <QObject>

class QSocketNotifier;

// Ctrl+C (SIGINT) and SIGTERM as an event: the signal handler only writes a byte to a pipe,
// and the event loop reads it and tells interrupted().
class CliInterrupt : public QObject
{
    Q_OBJECT
public:
    explicit CliInterrupt(QObject *parent = nullptr);
    ~CliInterrupt() override;

    // True once a signal arrived, also while a blocking read was interrupted.
    static bool arrived();

Q_SIGNALS:
    void interrupted();

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};
