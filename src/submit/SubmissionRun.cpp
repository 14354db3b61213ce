/*
 * Takes a list of engines through submission as a state machine whose phase decides which events
 * and buttons count. submitIt() moves to the next engine and schedules its send, submiting() hands
 * the request to the HTTP client, and onFinished() decides the outcome; a completed answer is read
 * before submitIt() is called again. Handlers change the state first and queue signals and
 * follow-up steps, which flush() releases when the outermost Transition ends. A token, raised for
 * each engine and each cancel, lets outdated steps be recognised.
 */
#include "submit/SubmissionRun.h"

#include "core/Inet.h"
#include "core/WireAddress.h"
#include "submit/AnswerPage.h"
#include "submit/DomainName.h"
#include "submit/SubmitRequest.h"

#include <QPointer>

namespace {

const QString kSubmitting = QStringLiteral("Submitting");
const QString kSuccess = QStringLiteral("Success");
const QString kUnsuccess = QStringLiteral("Unsuccess");

} // namespace

// Counts the handlers on the stack; the outermost one, when done, lets the held signals and
// steps go.
class SubmissionRun::Transition
{
public:
    explicit Transition(SubmissionRun &run)
        : m_run(run)
    {
        ++m_run.m_depth;
    }
    ~Transition()
    {
        // The flush may delete the run, so nothing may touch m_run after it.
        if (--m_run.m_depth == 0)
            m_run.flush();
    }
    Transition(const Transition &) = delete;
    Transition &operator=(const Transition &) = delete;

private:
    SubmissionRun &m_run;
};

// The start time must be declared after m_clock in the class: it is read through the member, since
// the parameter has been moved from by then.
SubmissionRun::SubmissionRun(Inet &inet, AnswerPage &answerPage, Clock clock, QObject *parent)
    : QObject(parent)
    , m_inet(inet)
    , m_answerPage(answerPage)
    , m_clock(std::move(clock))
    , m_startTime(m_clock())
{
    m_timer.setInterval(300);
    connect(&m_timer, &QTimer::timeout, this, &SubmissionRun::tick);
    m_send.setSingleShot(true);
    m_send.setInterval(0);
    connect(&m_send, &QTimer::timeout, this, [this] { submiting(m_sendIndex, m_sendToken); });
    connect(&m_inet, &Inet::StateChanged, this, &SubmissionRun::onStateChanged);
    connect(&m_inet, &Inet::finished, this, &SubmissionRun::onFinished);
    connect(&m_answerPage, &AnswerPage::finished, this, &SubmissionRun::onAnswerRead);
    // Ticks begin at construction, before start(), and the elapsed time counts from there as well.
    m_timer.start();
}

const std::array<SubmissionRun::Button, 3> &SubmissionRun::buttons(Phase phase)
{
    static const std::array<Button, 3> idle = {{{QStringLiteral("&Stop"), nullptr},
                                                {QStringLiteral("S&kip"), nullptr},
                                                {QStringLiteral("&Pause"), nullptr}}};
    static const std::array<Button, 3> running = {
        {{QStringLiteral("&Stop"), &SubmissionRun::stop},
         {QStringLiteral("S&kip"), &SubmissionRun::skip},
         {QStringLiteral("&Pause"), &SubmissionRun::pause}}};
    static const std::array<Button, 3> paused = {
        {{QStringLiteral("&Close"), &SubmissionRun::requestClose},
         {QStringLiteral("S&kip"), nullptr},
         {QStringLiteral("Con&tiune"), &SubmissionRun::resume}}};
    static const std::array<Button, 3> ended = {
        {{QStringLiteral("&Close"), &SubmissionRun::requestClose},
         {QStringLiteral("S&kip"), nullptr},
         {QStringLiteral("&Pause"), nullptr}}};
    // The phases in which an engine is being worked on share one set of buttons.
    switch (phase) {
    case Phase::Idle:
        return idle;
    case Phase::Preparing:
    case Phase::Waiting:
    case Phase::Reading:
    case Phase::SendFailed:
        return running;
    case Phase::Paused:
        return paused;
    case Phase::Stopped:
    case Phase::Ended:
        break;
    }
    return ended;
}

QString SubmissionRun::elapsedText(qint64 seconds)
{
    // Hours are not shown: the display starts again at 00:00 after 59:59.
    const qint64 s = seconds < 0 ? 0 : seconds;
    // For example, 3725 seconds are 62 minutes and 5 seconds, shown as "Time: 02:05".
    return QStringLiteral("Time: %1:%2")
        .arg((s / 60) % 60, 2, 10, QChar(u'0'))
        .arg(s % 60, 2, 10, QChar(u'0'));
}

bool SubmissionRun::isRunning() const
{
    return m_phase == Phase::Preparing || m_phase == Phase::Waiting || m_phase == Phase::Reading
        || m_phase == Phase::SendFailed;
}

void SubmissionRun::later(std::function<void()> step)
{
    m_pending.push_back(std::move(step));
}

void SubmissionRun::emitLater(void (SubmissionRun::*signal)())
{
    later([this, signal] { (this->*signal)(); });
}

void SubmissionRun::flush()
{
    // A slot may end the run and delete it; a slot that clicks runs a handler of its own,
    // which goes on with what is left here in order.
    const QPointer<SubmissionRun> alive(this);
    while (alive && !m_pending.empty()) {
        // The step leaves the queue before it runs, so a nested flush cannot run it again and
        // deleting the run does not destroy it while it executes.
        const std::function<void()> step = std::move(m_pending.front());
        m_pending.pop_front();
        step();
    }
}

void SubmissionRun::start(const QVector<EngineRecord> &engines, const EncodedProfile &profile,
                          const SubmitDataFiles &files)
{
    const Transition transition(*this);
    // The phase never returns to Idle, so one object carries out one run.
    if (m_phase != Phase::Idle)
        return;
    m_engines = engines;
    m_profile = profile;
    m_files = files;
    // submitIt() counts up first, so the first engine is number 1. With an empty list it goes
    // straight to Ended.
    m_currentIndex = 0;
    submitIt();
}

void SubmissionRun::submitIt()
{
    ++m_currentIndex;
    if (m_currentIndex <= engineCount()) {
        m_phase = Phase::Preparing;
        setSubmitStatus(m_currentIndex, kSubmitting);
        const int index = m_currentIndex;
        const quint64 token = ++m_token;
        // Pending events, the window's answer to the new row among them, run before the
        // request goes out.
        later([this, index, token] {
            // The values captured with the step are stored, not the current ones, so submiting()
            // can tell whether the run has moved on since.
            m_sendIndex = index;
            m_sendToken = token;
            m_send.start();
        });
        return;
    }
    // The count has gone one past the end; this brings it back to the last engine, or to 0 for an
    // empty list.
    m_currentIndex = engineCount();
    m_phase = Phase::Ended;
    stopAnimation();
    m_panels[0] = QStringLiteral("Submission done !");
    emitLater(&SubmissionRun::changed);
    emitLater(&SubmissionRun::runEnded);
}

void SubmissionRun::submiting(int index, quint64 token)
{
    const Transition transition(*this);
    // A timer already started is not stopped by a cancel; its old token makes it end here.
    if (token != m_token || m_phase != Phase::Preparing || index != m_currentIndex)
        return;
    const EngineRecord &engine = m_engines.at(index - 1);
    const QString data = getSubmitData(engine, m_profile, m_files);
    m_panels[0] = QStringLiteral("Connecting to server: ") + getDomainName(engine.Action);
    emitLater(&SubmissionRun::changed);
    if (!isSendable(engine.Action, data)) {
        decideCurrent(kUnsuccess);
        // The next send is only scheduled by this call, so a row of unsendable engines takes one
        // event loop turn each and does not nest.
        submitIt();
        return;
    }
    if (m_inet.StillExecuting()) {
        // Only a request of our own can be outstanding, and every path cancels it before
        // moving on; this is a guard, not a wait loop.
        m_inet.Cancel();
    }
    const SubmitRequest request = buildSubmitRequest(engine.Method, engine.Action, data);
    // Set before Execute(), because the client's signals are ignored in any other phase.
    m_phase = Phase::Waiting;
    // The client checks the address as a whole; engines may only add that it is the web's.
    if (!hasWebScheme(request.url)
        || !m_inet.Execute(request.url, request.operation, request.body)) {
        // The engine stays undecided here. Skip or Pause will record it as "Unsuccess"; Stop
        // leaves it as it is.
        m_phase = Phase::SendFailed;
        emitLater(&SubmissionRun::submittingError);
    }
}

void SubmissionRun::setSubmitStatus(int index, const QString &status, const RequestResult &request)
{
    if (index < 1 || index > engineCount())
        return;
    QString name;
    if (status == kSubmitting) {
        name = m_engines.at(index - 1).EngineName;
        // Rows are added once per engine in order, so the row number equals the engine's index,
        // which the other branch relies on.
        const int row = m_status.addRow(name, kSubmitting);
        later([this, row] { Q_EMIT statusRowAdded(row); });
    } else {
        m_status.setStatus(index, status);
        name = m_status.name(index);
        if (status == kSuccess)
            m_results.recordSuccess(name);
        else
            m_results.recordFailure(name);
        later([this, index, request] { Q_EMIT engineDecided(index, request); });
    }
    m_panels[0] = status + QStringLiteral(" post to ") + name;
    // With 5 engines, number 2 shows "3 engines remaining", both while submitting and once
    // decided.
    m_panels[1] = QString::number(engineCount() - index) + QStringLiteral(" engines remaining");
    emitLater(&SubmissionRun::changed);
}

void SubmissionRun::decideCurrent(const QString &status, const RequestResult &request)
{
    // An engine is decided once: Skip or Pause after its answer has arrived record nothing.
    if (m_status.status(m_currentIndex) != kSubmitting)
        return;
    setSubmitStatus(m_currentIndex, status, request);
}

void SubmissionRun::onStateChanged(int state)
{
    const Transition transition(*this);
    if (m_phase != Phase::Waiting)
        return;
    switch (state) {
    case Inet::icHostResolving:
        m_mainPanel = QStringLiteral("Connecting to host ...... ");
        emitLater(&SubmissionRun::changed);
        break;
    case Inet::icConnecting:
    case Inet::icConnected:
        m_mainPanel = QStringLiteral("Retrieving data ...... ");
        emitLater(&SubmissionRun::changed);
        break;
    default:
        break;
    }
}

void SubmissionRun::onFinished(const RequestResult &result)
{
    const Transition transition(*this);
    if (m_phase != Phase::Waiting)
        return;
    if (!result.completed) {
        decideCurrent(kUnsuccess, result);
        submitIt();
        return;
    }
    m_phase = Phase::Reading;
    // Completion of the request alone makes a success; the answer's text is not looked at for it.
    decideCurrent(kSuccess, result);
    // The reading starts once "Success" is out, unless a click has moved the run on.
    const quint64 token = m_token;
    later([this, token] {
        if (token == m_token && m_phase == Phase::Reading)
            m_answerPage.displayResultPage();
    });
}

void SubmissionRun::onAnswerRead()
{
    const Transition transition(*this);
    // A reading that ends after Pause or Stop must not start the next engine.
    if (m_phase == Phase::Reading)
        submitIt();
}

void SubmissionRun::clickCommand1(int index)
{
    const Transition transition(*this);
    if (index < 0 || index > 2)
        return;
    // The phase decides what a button does, as it decides what the button shows.
    if (const auto action = buttons(m_phase).at(index).action)
        (this->*action)();
}

void SubmissionRun::cancelOutstanding()
{
    // The new token makes queued sends and readings of the current engine outdated.
    ++m_token;
    m_answerPage.abandon();
    m_inet.Cancel();
}

void SubmissionRun::stopAnimation()
{
    m_timer.stop();
    m_frame = 0;
}

void SubmissionRun::stop()
{
    // No outcome is recorded: an engine still at "Submitting" stays so and enters neither result
    // list.
    cancelOutstanding();
    stopAnimation();
    m_phase = Phase::Stopped;
    emitLater(&SubmissionRun::changed);
    emitLater(&SubmissionRun::runStopped);
}

void SubmissionRun::skip()
{
    // Must come before submitIt(), which moves m_currentIndex on. An engine whose answer is being
    // read keeps its "Success"; only the reading is dropped.
    decideCurrent(kUnsuccess);
    cancelOutstanding();
    submitIt();
}

void SubmissionRun::pause()
{
    decideCurrent(kUnsuccess);
    // Written after the decision, which puts its own text into this panel.
    m_panels[0] = QStringLiteral("Pause !");
    stopAnimation();
    cancelOutstanding();
    m_phase = Phase::Paused;
    emitLater(&SubmissionRun::changed);
}

void SubmissionRun::resume()
{
    m_timer.start();
    // Goes on with the following engine; the one that was paused is not sent again. After a pause
    // at the last engine this ends the run.
    submitIt();
}

void SubmissionRun::requestClose()
{
    emitLater(&SubmissionRun::closeRequested);
}

void SubmissionRun::tick()
{
    const Transition transition(*this);
    // Taken from the clock, not from counted ticks, so time spent paused is included after
    // resuming.
    m_panels[2] = elapsedText(m_startTime.secsTo(m_clock()));
    // Frames run from 0 to 5 and then start again.
    m_frame = (m_frame + 1) % 6;
    emitLater(&SubmissionRun::changed);
}
