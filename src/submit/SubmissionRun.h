#pragma once

#include "catalogue/EngineRecord.h"
#include "core/RequestResult.h"
#include "submit/EncodedProfile.h"
#include "submit/RunResults.h"
#include "submit/StatusListModel.h"
#include "submit/SubmitData.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QVector>

#include <array>
#include <deque>
#include <functional>

class AnswerPage;
class Inet;

// One submission run over the selected engines, one engine at a time, driven by the HTTP
// client's state events and the run view's buttons. At most one request is outstanding, each
// engine is sent at most once and gets exactly one outcome, and nothing is recorded for a
// request that was cancelled.
class SubmissionRun : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    SubmissionRun(Inet &inet, AnswerPage &answerPage, Clock clock = &QDateTime::currentDateTime,
                  QObject *parent = nullptr);

    // Starts with the engines in the order shown; the profile is the encoded copy taken now.
    void start(const QVector<EngineRecord> &engines, const EncodedProfile &profile,
               const SubmitDataFiles &files);

    // The run view's buttons: 0 Stop/Close, 1 Skip, 2 Pause/Continue.
    void clickCommand1(int index);

    // The 300 ms tick: elapsed time and animation frame.
    void tick();

    StatusListModel &statusList() { return m_status; }
    const RunResults &results() const { return m_results; }
    int engineCount() const { return int(m_engines.size()); }
    int nCurrentIndex() const { return m_currentIndex; }
    // True while the run is halted by Stop or Pause: a completed answer starts nothing.
    bool bCancel() const { return m_phase == Phase::Paused || m_phase == Phase::Stopped; }
    bool isRunning() const;
    bool isPaused() const { return m_phase == Phase::Paused; }
    bool isEnded() const { return m_phase == Phase::Ended || m_phase == Phase::Stopped; }

    // Status bar texts of the status window (panels 1 to 3) and of the main window (panel 1).
    QString panel(int number) const { return m_panels.at(number - 1); }
    QString mainPanel() const { return m_mainPanel; }

    QString caption(int index) const { return buttons(m_phase).at(index).caption; }
    bool isEnabled(int index) const { return buttons(m_phase).at(index).action != nullptr; }

    int animationFrame() const { return m_frame; }
    bool isAnimating() const { return m_timer.isActive(); }

    static QString elapsedText(qint64 seconds);

Q_SIGNALS:
    void changed();
    void statusRowAdded(int row);
    // The engine of this row has turned from "Submitting" to "Success" or "Unsuccess"; told
    // once per engine, after its statusRowAdded(), however the decision came. request: what
    // became of the engine's request when its end decided it; a blank value (no failure, not
    // completed) when something else did: no request built or sent, Skip, Pause.
    void engineDecided(int row, const RequestResult &request);
    // Sending failed: the window shows "Submitting error"; the run waits for Skip, Pause, Stop.
    void submittingError();
    // The last engine is done: "Submission done !", then the report.
    void runEnded();
    // Stop: the report of the engines decided so far.
    void runStopped();
    void closeRequested();

private:
    // Idle until started; Preparing from a "Submitting" row until its request goes out.
    enum class Phase { Idle, Preparing, Waiting, Reading, SendFailed, Paused, Stopped, Ended };

    // What one of the three buttons shows and does in a phase; no action: disabled.
    struct Button {
        QString caption;
        void (SubmissionRun::*action)();
    };
    static const std::array<Button, 3> &buttons(Phase phase);

    // Every change of the run is made whole before anything goes out: signals and the steps
    // that follow a change (sending, reading the answer) wait in m_pending until the outermost
    // handler is done, so a slot that clicks a button meets a finished state.
    class Transition;
    void later(std::function<void()> step);
    void emitLater(void (SubmissionRun::*signal)());
    void flush();

    void submitIt();
    void submiting(int index, quint64 token);
    void setSubmitStatus(int index, const QString &status,
                         const RequestResult &request = RequestResult());
    void onStateChanged(int state);
    void onFinished(const RequestResult &result);
    void onAnswerRead();
    void stop();
    void skip();
    void pause();
    void resume();
    void requestClose();
    void cancelOutstanding();
    void stopAnimation();
    void decideCurrent(const QString &status, const RequestResult &request = RequestResult());

    Inet &m_inet;
    AnswerPage &m_answerPage;
    Clock m_clock;
    QDateTime m_startTime;
    QTimer m_timer;
    // Sends the engine m_sendIndex on the next turn of the event loop, if m_sendToken is still
    // the current token. A zero timer rather than a queued call: starting it needs no wake-up of
    // the event loop, which costs two system calls for every engine.
    QTimer m_send;
    int m_sendIndex = 0;
    quint64 m_sendToken = 0;
    QVector<EngineRecord> m_engines;
    EncodedProfile m_profile;
    SubmitDataFiles m_files;
    StatusListModel m_status;
    RunResults m_results;
    Phase m_phase = Phase::Idle;
    // Each request and each cancel make a new token: a step queued for an earlier request
    // does nothing.
    quint64 m_token = 0;
    int m_currentIndex = 0;
    int m_frame = 0;
    std::array<QString, 3> m_panels;
    QString m_mainPanel;
    int m_depth = 0;
    std::deque<std::function<void()>> m_pending;
};
