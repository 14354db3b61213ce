#include "submit/AnswerPage.h"

#include "core/AtomicFile.h"
#include "core/Inet.h"
#include "submit/FailureWords.h"

namespace {

constexpr int kChunksPerTurn = 16;

} // namespace

AnswerPage::AnswerPage(Inet &inet, int showMilliseconds, QObject *parent)
    : QObject(parent)
    , m_inet(inet)
{
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(showMilliseconds);
    connect(&m_showTimer, &QTimer::timeout, this, &AnswerPage::hideAnswer);
}

void AnswerPage::displayResultPage()
{
    abandon();
    m_answer.clear();
    m_reading = true;
    readChunks(m_generation, 1);
}

void AnswerPage::abandon()
{
    ++m_generation;
    m_reading = false;
    m_answer = QByteArray();
}

void AnswerPage::readChunks(quint64 generation, int count)
{
    if (generation != m_generation || !m_reading)
        return;
    // Pending events (clicks, timer ticks) run after the first chunk, then after every few:
    // a turn of the event loop per 1024 bytes would cost more than reading them, and no click
    // waits noticeably for 16 of them.
    for (int taken = 0; taken < count; ++taken) {
        const QByteArray chunk = m_inet.GetChunk(kChunkSize);
        if (chunk.isEmpty()) {
            complete();
            return;
        }
        m_answer += chunk;
    }
    QMetaObject::invokeMethod(
        this, [this, generation] { readChunks(generation, kChunksPerTurn); },
        Qt::QueuedConnection);
}

void AnswerPage::complete()
{
    m_reading = false;
    if (isGoodResults(m_answer)) {
        m_answer += "\r\n";
        if (AtomicFile::write(m_answerFile, m_answer)) {
            m_answerVisible = true;
            m_showTimer.start();
            Q_EMIT answerShown(m_answerFile);
        }
    }
    m_answer = QByteArray();
    Q_EMIT finished();
}

void AnswerPage::hideAnswer()
{
    m_answerVisible = false;
    Q_EMIT answerHidden();
}
