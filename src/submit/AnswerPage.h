#pragma once

#include "core/ChunkReader.h"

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
    explicit AnswerPage(Inet &inet, int showMilliseconds = 3000, QObject *parent = nullptr);

    void setAnswerFile(const QString &path) { m_answerFile = path; }
    QString answerFile() const { return m_answerFile; }

    // Starts reading the completed answer; pending events run between chunks. Ends with
    // finished(); a clean answer is written and shown first.
    void displayResultPage();

    // Stops a reading in progress: no more chunks are taken and finished() does not follow.
    void abandon();

    bool isReading() const { return m_reader.isReading(); }

    // True while the answer pane, not the welcome pane, is shown.
    bool answerVisible() const { return m_answerVisible; }

Q_SIGNALS:
    void finished();
    void answerShown(const QString &path);
    void answerHidden();

private:
    void complete();
    void hideAnswer();

    ChunkReader m_reader;
    QString m_answerFile;
    QTimer m_showTimer;
    // Each reading begun or given up makes a new token, so finished() goes to the current one.
    quint64 m_token = 0;
    bool m_answerVisible = false;
};
