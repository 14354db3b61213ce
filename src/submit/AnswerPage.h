#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class Inet;

// Reads an engine's answer from the HTTP client a chunk at a time, writes a clean answer to the
// answer page and keeps it shown for a while (the answer pane versus the welcome pane).
class AnswerPage : public QObject
{
    Q_OBJECT
public:
    static constexpr int kChunkSize = 1024;

    explicit AnswerPage(Inet &inet, int showMilliseconds = 3000, QObject *parent = nullptr);

    void setAnswerFile(const QString &path) { m_answerFile = path; }
    QString answerFile() const { return m_answerFile; }

    // Starts reading the completed answer; pending events run between chunks. Ends with
    // finished(); a clean answer is written and shown first.
    void displayResultPage();

    // Stops a reading in progress: no more chunks are taken and finished() does not follow.
    void abandon();

    bool isReading() const { return m_reading; }

    // True while the answer pane, not the welcome pane, is shown.
    bool answerVisible() const { return m_answerVisible; }

Q_SIGNALS:
    void finished();
    void answerShown(const QString &path);
    void answerHidden();

private:
    void readChunks(quint64 generation, int count);
    void complete();
    void hideAnswer();

    Inet &m_inet;
    QString m_answerFile;
    QByteArray m_answer;
    QTimer m_showTimer;
    quint64 m_generation = 0;
    bool m_reading = false;
    bool m_answerVisible = false;
};
