#include "submit/AnswerPage.h"

#include "core/AtomicFile.h"
#include "core/Inet.h"
#include "submit/FailureWords.h"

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
    readChunk(m_generation);
}

void AnswerPage::abandon()
{
    ++m_generation;
    m_reading = false;
    m_answer = QByteArray();
}

void AnswerPage::readChunk(quint64 generation)
{
    if (generation != m_generation || !m_reading)
        return;
    const QByteArray chunk = m_inet.GetChunk(kChunkSize);
    if (chunk.isEmpty()) {
        complete();
        return;
    }
    m_answer += chunk;
    // Pending events (clicks, timer ticks) run before the next chunk is taken.
    QMetaObject::invokeMethod(this, [this, generation] { readChunk(generation); },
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
            emit answerShown(m_answerFile);
        }
    }
    m_answer = QByteArray();
    emit finished();
}

void AnswerPage::hideAnswer()
{
    m_answerVisible = false;
    emit answerHidden();
}
