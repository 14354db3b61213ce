#pragma once

#include "catalogue/EngineRecord.h"
#include "record/RunRecordEntry.h"
#include "record/RunRecordWriter.h"
#include "submit/EncodedProfile.h"
#include "submit/SubmitData.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

class SubmissionRun;
struct RequestResult;

// Writes the run record of one run: it watches the run and keeps one JSON
// line per engine, appended a batch of lines at a time and synced once at the end, so a run
// killed midway leaves every line written so far readable. The password never reaches it.
class RunRecorder : public QObject
{
    Q_OBJECT
public:
    // Lines wait at most this long, or until this many have gathered, before being written.
    static constexpr int kBatchMs = 200;
    static constexpr int kBatchLines = 64;

    // The engines, profile and files are the ones the run was started with.
    RunRecorder(const QString &path, SubmissionRun &run, const QVector<EngineRecord> &engines,
                const EncodedProfile &profile, const SubmitDataFiles &files,
                QObject *parent = nullptr);
    ~RunRecorder() override;

    QString path() const { return m_path; }
    const QVector<RunRecordEntry> &entries() const { return m_entries; }
    // False once a write of the record failed (the run itself goes on).
    bool isWritten() const { return m_written; }

    // The run is over or its window closed: an engine still in flight is recorded as stopped,
    // each engine the run never reached as not sent, and everything is written and synced now.
    // Nothing is recorded after.
    void finish();

Q_SIGNALS:
    // One engine's line, as soon as the engine is decided; at the end, one for each engine the
    // run stopped or never reached.
    void recorded(const RunRecordEntry &entry);

private:
    void engineStarted(int row);
    void engineDecided(int row, const RequestResult &request);
    // failure: the words of a stopped engine; request: what ended a decided engine's request.
    void record(int row, const QString &outcome, const QString &failure,
                const RequestResult &request);
    void describeFailure(RunRecordEntry &entry, const RequestResult &request) const;
    void flush();

    QString m_path;
    SubmissionRun &m_run;
    QVector<EngineRecord> m_engines;
    EncodedProfile m_profile;
    SubmitDataFiles m_files;
    QVector<RunRecordEntry> m_entries;
    RunRecordWriter m_writer;
    QByteArray m_unwritten; // whole lines not yet in the file
    int m_unwrittenLines = 0;
    bool m_written = true;
    bool m_finished = false;
    QTimer m_batch;
    // The engine in flight: its row (from 1), its start, and whether its sending was refused.
    int m_current = 0;
    QElapsedTimer m_clock;
    bool m_sendRefused = false;
};
