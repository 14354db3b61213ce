#include "submit/AnswerPage.h"

#include "core/DisposableFile.h"
#include "submit/FailureWords.h"

AnswerPage::AnswerPage(Inet &inet, int showMilliseconds, QObject *parent)
    : QObject(parent)
    , m_reader(inet)
{
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(showMilliseconds);
    connect(&m_showTimer, &QTimer::timeout, this, &AnswerPage::hideAnswer);
    connect(&m_reader, &ChunkReader::finished, this, &AnswerPage::complete);
}

void AnswerPage::displayResultPage()
{
    ++m_token;
    m_reader.start();
}

void AnswerPage::abandon()
{
    ++m_token;
    m_reader.abandon();
}

void AnswerPage::complete()
{
    const quint64 token = m_token;
    QByteArray answer = m_reader.takeBody();
    bool shown = false;
    if (isGoodResults(answer)) {
        answer += "\r\n";
        if (DisposableFile::write(m_answerFile, answer)) {
            m_answerVisible = true;
            m_showTimer.start();
            shown = true;
        }
    }
    answer = QByteArray();
    if (shown)
        Q_EMIT answerShown(m_answerFile);
    // A slot of answerShown may have given up this reading or begun the next one: finished()
    // then no longer belongs to it.
    if (token == m_token)
        Q_EMIT finished();
}

void AnswerPage::hideAnswer()
{
    m_answerVisible = false;
    Q_EMIT answerHidden();
}
