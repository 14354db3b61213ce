#include "core/ChunkReader.h"

#include "core/Inet.h"

ChunkReader::ChunkReader(Inet &inet, QObject *parent)
    : QObject(parent)
    , m_inet(inet)
{
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    connect(&m_nextTurn, &QTimer::timeout, this, [this] { readPieces(kChunksPerTurn); });
    // The body the client holds is always that of the request that ended last.
    connect(&inet, &Inet::finished, this, [this](const RequestResult &result) {
        m_answerSize = result.completed ? result.answerSize : 0;
    });
}

void ChunkReader::start()
{
    abandon();
    m_reading = true;
    // The whole answer is in already: one allocation instead of one for every few pieces.
    m_body.reserve(qsizetype(m_answerSize));
    readPieces(1);
}

void ChunkReader::abandon()
{
    m_nextTurn.stop();
    m_reading = false;
    m_body = QByteArray();
}

void ChunkReader::readPieces(int count)
{
    if (!m_reading)
        return;
    // A turn of the event loop per 1024 bytes would cost more than reading them, and no click
    // waits noticeably for 16 of them.
    for (int taken = 0; taken < count; ++taken) {
        const QByteArray piece = m_inet.GetChunk(kChunkSize);
        if (piece.isEmpty()) {
            m_reading = false;
            Q_EMIT finished();
            return;
        }
        m_body += piece;
    }
    m_nextTurn.start();
}
