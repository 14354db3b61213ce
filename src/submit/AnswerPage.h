#pragma once

#include "core/ChunkReader.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class Inet;

// Reads an engine's answer from the HTTP client a chunk at a time, keeps a clean answer as the
// answer page and keeps it shown for a while (the answer pane versus the welcome pane). The page
// goes to its file when it is to be looked at, not with every answer: a run of many engines
// writes the last page once, not a page per engine.
class AnswerPage : public QObject
{
    Q_OBJECT
public:
    explicit AnswerPage(Inet &inet, int showMilliseconds = 3000, QObject *parent = nullptr);
    // The last clean answer is written before the page goes.
    ~AnswerPage() override;

    void setAnswerFile(const QString &path) { m_answerFile = path; }
    QString answerFile() const { return m_answerFile; }

    // Starts reading the completed answer; pending events run between chunks. Ends with
    // finished(); a clean answer is kept and shown first.
    void displayResultPage();

    // Stops a reading in progress: no more chunks are taken and finished() does not follow.
    void abandon();

    bool isReading() const { return m_reader.isReading(); }

    // Writes the last clean answer to the answer file unless it is there already; true when the
    // file holds it (false also before any clean answer).
    bool writePage();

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
    QByteArray m_page; // the last clean answer, until written
    bool m_pageWritten = false;
    QTimer m_showTimer;
    // Each reading begun or given up makes a new token, so finished() goes to the current one.
    quint64 m_token = 0;
    bool m_answerVisible = false;
};
