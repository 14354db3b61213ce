/*
 * Takes an answer from the chunk reader, keeps it if it passes the check for good results, and
 * runs the timer that ends its showing. The bytes stay in memory until writePage() is called or
 * the object is destroyed. A token that changes with each start or abandon ties finished() to its
 * own reading.
 */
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

AnswerPage::~AnswerPage()
{
    writePage();
}

bool AnswerPage::writePage()
{
    // Nothing is pending either before the first kept answer or after a successful write; the flag
    // tells the two apart.
    if (m_page.isEmpty())
        return m_pageWritten;
    // The bytes are released only after a successful write, so a failed one can be repeated by the
    // next call.
    m_pageWritten = DisposableFile::write(m_answerFile, m_page);
    if (m_pageWritten)
        m_page = QByteArray();
    return m_pageWritten;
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
    // Taken before any signal goes out, since a slot may change the member.
    const quint64 token = m_token;
    QByteArray answer = m_reader.takeBody();
    const bool shown = isGoodResults(answer);
    if (shown) {
        answer += "\r\n";
        m_page = std::move(answer);
        m_pageWritten = false;
        m_answerVisible = true;
        // Starting a running timer begins its interval again, so a new answer gets the full time
        // even if the previous one is still up.
        m_showTimer.start();
    }
    answer = QByteArray();
    // Emitted after the page and flags are set, so a slot can call writePage() at once and get
    // this answer.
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
