#include "core/ChunkReader.h"

#include "core/Inet.h"

ChunkReader::ChunkReader(Inet &inet, QObject *parent)
    : QObject(parent)
    , m_inet(inet)
{ }

void ChunkReader::start()
{
    abandon();
    m_reading = true;
    readPieces(m_token, 1);
}

void ChunkReader::abandon()
{
    ++m_token;
    m_reading = false;
    m_body = QByteArray();
}

void ChunkReader::readPieces(quint64 token, int count)
{
    if (token != m_token || !m_reading)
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
    QMetaObject::invokeMethod(
        this, [this, token] { readPieces(token, kChunksPerTurn); }, Qt::QueuedConnection);
}
