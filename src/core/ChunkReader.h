#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <utility>

class Inet;

// Takes a completed answer from the HTTP client in pieces of 1024 bytes and lets pending events
// (clicks, timer ticks) run after the first piece, then after every 16, so a window stays usable
// while a large answer comes in. The run's answer page and the engine data update both read so.
class ChunkReader : public QObject
{
    Q_OBJECT
public:
    static constexpr int kChunkSize = 1024;
    static constexpr int kChunksPerTurn = 16;

    explicit ChunkReader(Inet &inet, QObject *parent = nullptr);

    // Starts reading the client's answer: the first piece now, the rest in later turns of the
    // event loop. A reading in progress is given up first.
    void start();
    // Gives up a reading in progress: no more pieces are taken and finished() does not follow.
    void abandon();
    bool isReading() const { return m_reading; }
    // The body read, once finished() has come; kept until taken or the next start.
    QByteArray takeBody() { return std::exchange(m_body, QByteArray()); }

Q_SIGNALS:
    // A read gave an empty piece: the whole body is in.
    void finished();

private:
    void readPieces(int count);

    Inet &m_inet;
    QByteArray m_body;
    qint64 m_answerSize = 0; // of the last completed answer, as the client handed it
    // The next turn's reading. A zero timer rather than a queued call: starting it needs no
    // wake-up of the event loop, which costs two system calls each time.
    QTimer m_nextTurn;
    bool m_reading = false;
};
