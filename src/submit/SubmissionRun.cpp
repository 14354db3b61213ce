#include "submit/SubmissionRun.h"

#include "core/Inet.h"
#include "submit/AnswerPage.h"
#include "submit/DomainName.h"
#include "submit/SubmitRequest.h"

#include <QUrl>

namespace {

const QString kSubmitting = QStringLiteral("Submitting");
const QString kSuccess = QStringLiteral("Success");
const QString kUnsuccess = QStringLiteral("Unsuccess");

// Engines are reached over the web only: the client also reads local files, and an engine's
// address must never make it read one and count that as a submission.
bool isWebAddress(const QString &url)
{
    const QString scheme = QUrl::fromEncoded(url.trimmed().toUtf8(), QUrl::TolerantMode).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

SubmissionRun::SubmissionRun(Inet &inet, AnswerPage &answerPage, Clock clock, QObject *parent)
    : QObject(parent)
    , m_inet(inet)
    , m_answerPage(answerPage)
    , m_clock(std::move(clock))
    , m_startTime(m_clock())
{
    m_timer.setInterval(300);
    connect(&m_timer, &QTimer::timeout, this, &SubmissionRun::tick);
    connect(&m_inet, &Inet::StateChanged, this, &SubmissionRun::onStateChanged);
    connect(&m_answerPage, &AnswerPage::finished, this, &SubmissionRun::onAnswerRead);
    setButtons(QStringLiteral("&Stop"), true, QStringLiteral("S&kip"), true, QStringLiteral("&Pause"), true);
    m_timer.start();
}

QString SubmissionRun::elapsedText(qint64 seconds)
{
    // Hours are not shown: the display starts again at 00:00 after 59:59.
    const qint64 s = seconds < 0 ? 0 : seconds;
    return QStringLiteral("Time: %1:%2")
        .arg((s / 60) % 60, 2, 10, QChar(u'0'))
        .arg(s % 60, 2, 10, QChar(u'0'));
}

bool SubmissionRun::isRunning() const
{
    return m_phase == Phase::Preparing || m_phase == Phase::Waiting || m_phase == Phase::Reading
        || m_phase == Phase::SendFailed;
}

void SubmissionRun::start(const QVector<EngineRecord> &engines, const EncodedProfile &profile,
                          const SubmitDataFiles &files)
{
    if (m_phase != Phase::Idle)
        return;
    m_engines = engines;
    m_profile = profile;
    m_files = files;
    m_currentIndex = 0;
    m_cancel = false;
    submitIt();
}

void SubmissionRun::submitIt()
{
    ++m_currentIndex;
    if (m_currentIndex <= engineCount()) {
        m_phase = Phase::Preparing;
        setSubmitStatus(m_currentIndex, kSubmitting);
        const int index = m_currentIndex;
        const quint64 generation = ++m_generation;
        // Pending events run before the request goes out.
        QMetaObject::invokeMethod(this, [this, index, generation] { submiting(index, generation); },
                                  Qt::QueuedConnection);
        return;
    }
    m_currentIndex = engineCount();
    m_phase = Phase::Ended;
    setButtons(QStringLiteral("&Close"), true, QStringLiteral("S&kip"), false, QStringLiteral("&Pause"), false);
    m_timer.stop();
    m_frame = 0;
    m_panels[0] = QStringLiteral("Submission done !");
    Q_EMIT changed();
    Q_EMIT runEnded();
}

void SubmissionRun::submiting(int index, quint64 generation)
{
    if (generation != m_generation || m_phase != Phase::Preparing || index != m_currentIndex)
        return;
    const EngineRecord &engine = m_engines.at(index - 1);
    const QString data = getSubmitData(engine, m_profile, m_files);
    m_panels[0] = QStringLiteral("Connecting to server: ") + getDomainName(engine.Action);
    Q_EMIT changed();
    if (data.isEmpty() || engine.Action.isEmpty()) {
        decideCurrent(kUnsuccess);
        submitIt();
        return;
    }
    if (m_inet.StillExecuting()) {
        // Only a request of our own can be outstanding, and every path cancels it before
        // moving on; this is a guard, not a wait loop.
        m_inet.Cancel();
    }
    const SubmitRequest request = buildSubmitRequest(engine.Method, engine.Action, data);
    m_phase = Phase::Waiting;
    if (!isWebAddress(request.url) || !m_inet.Execute(request.url, request.operation, request.body)) {
        m_phase = Phase::SendFailed;
        Q_EMIT submittingError();
    }
}

void SubmissionRun::setSubmitStatus(int index, const QString &status)
{
    if (index < 1 || index > engineCount())
        return;
    QString name;
    if (status == kSubmitting) {
        name = m_engines.at(index - 1).EngineName;
        const int row = m_status.addRow(name, kSubmitting);
        Q_EMIT statusRowAdded(row);
    } else {
        m_status.setStatus(index, status);
        name = m_status.name(index);
        if (status == kSuccess)
            m_results.recordSuccess(name);
        else
            m_results.recordFailure(name);
    }
    m_panels[0] = status + QStringLiteral(" post to ") + name;
    m_panels[1] = QString::number(engineCount() - index) + QStringLiteral(" engines remaining");
    Q_EMIT changed();
}

void SubmissionRun::decideCurrent(const QString &status)
{
    // An engine is decided once: Skip or Pause after its answer has arrived record nothing.
    if (m_status.status(m_currentIndex) != kSubmitting)
        return;
    setSubmitStatus(m_currentIndex, status);
}

void SubmissionRun::onStateChanged(int state)
{
    if (m_phase != Phase::Waiting)
        return;
    switch (state) {
    case Inet::icHostResolving:
        m_mainPanel = QStringLiteral("Connecting to host ...... ");
        Q_EMIT changed();
        break;
    case Inet::icConnecting:
    case Inet::icConnected:
        m_mainPanel = QStringLiteral("Retrieving data ...... ");
        Q_EMIT changed();
        break;
    case Inet::icError:
        decideCurrent(kUnsuccess);
        submitIt();
        break;
    case Inet::icResponseCompleted:
        decideCurrent(kSuccess);
        m_phase = Phase::Reading;
        m_answerPage.displayResultPage();
        break;
    default:
        break;
    }
}

void SubmissionRun::onAnswerRead()
{
    if (m_phase != Phase::Reading)
        return;
    if (!m_cancel)
        submitIt();
}

void SubmissionRun::clickCommand1(int index)
{
    if (index < 0 || index > 2 || !m_enabled.at(index))
        return;
    switch (index) {
    case 0:
        if (m_captions[0] == QLatin1String("&Stop"))
            stop();
        else
            Q_EMIT closeRequested();
        break;
    case 1:
        skip();
        break;
    case 2:
        if (m_captions[2] == QLatin1String("&Pause"))
            pause();
        else
            resume();
        break;
    }
}

void SubmissionRun::cancelOutstanding()
{
    ++m_generation;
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
    if (!isRunning())
        return;
    m_cancel = true;
    cancelOutstanding();
    stopAnimation();
    setButtons(QStringLiteral("&Close"), true, QStringLiteral("S&kip"), false, QStringLiteral("&Pause"), false);
    m_phase = Phase::Ended;
    Q_EMIT changed();
    Q_EMIT runStopped();
}

void SubmissionRun::skip()
{
    if (!isRunning())
        return;
    decideCurrent(kUnsuccess);
    m_cancel = false;
    cancelOutstanding();
    submitIt();
}

void SubmissionRun::pause()
{
    if (!isRunning())
        return;
    decideCurrent(kUnsuccess);
    m_panels[0] = QStringLiteral("Pause !");
    stopAnimation();
    m_cancel = true;
    cancelOutstanding();
    m_phase = Phase::Paused;
    setButtons(QStringLiteral("&Close"), true, QStringLiteral("S&kip"), false, QStringLiteral("Con&tiune"), true);
    Q_EMIT changed();
}

void SubmissionRun::resume()
{
    if (m_phase != Phase::Paused)
        return;
    m_timer.start();
    m_cancel = false;
    setButtons(QStringLiteral("&Stop"), true, QStringLiteral("S&kip"), true, QStringLiteral("&Pause"), true);
    submitIt();
}

void SubmissionRun::tick()
{
    m_panels[2] = elapsedText(m_startTime.secsTo(m_clock()));
    m_frame = (m_frame + 1) % 6;
    Q_EMIT changed();
}

void SubmissionRun::setButtons(const QString &c0, bool e0, const QString &c1, bool e1,
                               const QString &c2, bool e2)
{
    m_captions = {c0, c1, c2};
    m_enabled = {e0, e1, e2};
}
