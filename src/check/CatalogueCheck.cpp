/*
 * Runs the checks through a fixed set of jobs that share one counter, m_nextIndex. next() takes
 * engines until a request is under way, onFinished() turns its outcome into a verdict, and
 * decide() records that and queues the job's next turn. Results are stored by engine index, so
 * they may arrive in any order. m_finishedTold keeps finished() to a single emission, whether the
 * list runs out, is empty or is cancelled.
 */
#include "check/CatalogueCheck.h"

#include "core/Inet.h"
#include "core/WireAddress.h"

#include <QUrl>

// One client and the engine it is busy with; index is -1 while it is idle. Signal handlers keep a
// reference to the job, so it is held by pointer and stays put when the list grows.
struct CatalogueCheck::Job {
    Inet inet;
    int index = -1;
};

namespace {

// Where an address leads, as far as "elsewhere" goes: scheme, host and port.
QString origin(const QUrl &url)
{
    // The default port is filled in, so an https address with port 443 written out equals one
    // without. A change from http to https on the same host still differs.
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + u':'
        + QString::number(url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80));
}

} // namespace

CatalogueCheck::CatalogueCheck(const QVector<EngineRecord> &engines, int jobs, ClientSetup setup,
                               QObject *parent)
    : QObject(parent)
    , m_engines(engines)
    , m_results(size_t(engines.size()))
    , m_setup(std::move(setup))
    , m_jobs(qMax(1, jobs))
{ }

CatalogueCheck::~CatalogueCheck() = default;

QString CatalogueCheck::verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Answering:
        return QStringLiteral("answering");
    case Verdict::Gone:
        return QStringLiteral("gone");
    case Verdict::Moved:
        return QStringLiteral("moved");
    case Verdict::Pending:
        break;
    }
    return QStringLiteral("unchecked");
}

void CatalogueCheck::start()
{
    const int jobs = qMin(m_jobs, count());
    for (int i = 0; i < jobs; ++i) {
        auto job = std::make_unique<Job>();
        if (m_setup)
            m_setup(job->inet);
        Job &ref = *job;
        connect(&job->inet, &Inet::finished, this,
                [this, &ref](const RequestResult &result) { onFinished(ref, result); });
        m_jobsList.push_back(std::move(job));
    }
    // Requests start only once every job exists, so a cancel() made from a checked() handler
    // reaches all the clients.
    for (auto &job : m_jobsList)
        next(*job);
    // With no engines record() is never called, so the end has to be announced here.
    if (count() == 0 && !m_finishedTold) {
        m_finishedTold = true;
        QMetaObject::invokeMethod(this, &CatalogueCheck::finished, Qt::QueuedConnection);
    }
}

void CatalogueCheck::cancel()
{
    if (m_cancelled || m_finishedTold)
        return;
    // Set before the clients are stopped: whatever they report from then on is ignored, and next()
    // hands out no more work. Engines without a result stay Pending.
    m_cancelled = true;
    for (auto &job : m_jobsList)
        job->inet.Cancel();
    m_finishedTold = true;
    QMetaObject::invokeMethod(this, &CatalogueCheck::finished, Qt::QueuedConnection);
}

void CatalogueCheck::next(Job &job)
{
    // An engine that can't be asked is recorded at once and the loop goes on to the following one;
    // it returns as soon as a request is out.
    while (!m_cancelled && m_nextIndex < count()) {
        job.index = m_nextIndex++;
        const QString action = m_engines.at(job.index).Action.trimmed();
        QString error;
        if (action.isEmpty()) {
            record(job.index, {Verdict::Gone, 0, QStringLiteral("no address")});
        } else if (!isWebAddress(action)) {
            record(job.index, {Verdict::Gone, 0, QStringLiteral("not a web address")});
        } else if (!job.inet.Execute(action, QStringLiteral("GET"), QString(), &error)) {
            record(job.index, {Verdict::Gone, 0, error});
        } else {
            return;
        }
    }
    job.index = -1;
}

void CatalogueCheck::onFinished(Job &job, const RequestResult &done)
{
    if (job.index < 0 || m_cancelled)
        return;
    const QUrl from =
        QUrl::fromEncoded(m_engines.at(job.index).Action.trimmed().toUtf8(), QUrl::TolerantMode);
    const QUrl to = QUrl::fromEncoded(done.redirectedTo.toUtf8(), QUrl::TolerantMode);
    const bool movedAway = !done.redirectedTo.isEmpty() && origin(to) != origin(from);
    Result result;
    if (done.completed) {
        const int status = done.status;
        result.httpStatus = status;
        // Tested before the move, so a redirect to another host that ends in 404 counts as gone.
        if (status == 404 || status == 410) {
            result.verdict = Verdict::Gone;
            result.detail = QStringLiteral("HTTP %1").arg(status);
        } else if (movedAway) {
            result.verdict = Verdict::Moved;
            result.detail = done.redirectedTo;
        } else {
            result.verdict = Verdict::Answering;
        }
    } else if (done.failure == Inet::Failure::HttpStatus) {
        result.httpStatus = done.status;
        const bool gone = result.httpStatus == 404 || result.httpStatus == 410;
        // An error status other than 404 and 410 still proves that a server replied: a 500 without
        // a change of origin is Answering.
        result.verdict = gone ? Verdict::Gone : movedAway ? Verdict::Moved : Verdict::Answering;
        result.detail = gone ? QStringLiteral("HTTP %1").arg(result.httpStatus)
            : movedAway      ? done.redirectedTo
                             : QString();
    } else if (done.failure == Inet::Failure::Redirect) {
        result.verdict = Verdict::Moved;
        result.httpStatus = done.status;
        result.detail = done.info;
    } else {
        result.verdict = Verdict::Gone;
        // The plain kinds say all in their words; the others also say what the client saw.
        const bool plain = done.failure == Inet::Failure::TimedOut
            || done.failure == Inet::Failure::Refused
            || done.failure == Inet::Failure::HostNotFound;
        result.detail = failureWords(done.failure, done.timeoutSeconds);
        if (!plain && !done.info.isEmpty())
            result.detail += QStringLiteral(": ") + done.info;
    }
    decide(job, result);
}

void CatalogueCheck::record(int index, Result result)
{
    // Result and count are in place before checked() goes out, so a handler can read both. If it
    // cancels, m_finishedTold is already set when the test below runs.
    m_results[size_t(index)] = std::move(result);
    ++m_done;
    Q_EMIT checked(index);
    if (m_done == count() && !m_finishedTold) {
        m_finishedTold = true;
        QMetaObject::invokeMethod(this, &CatalogueCheck::finished, Qt::QueuedConnection);
    }
}

void CatalogueCheck::decide(Job &job, Result result)
{
    const int index = job.index;
    // The job is marked idle before the result is told, so a second signal from the same request
    // is dropped by onFinished().
    job.index = -1;
    record(index, std::move(result));
    // The next check starts from the event loop: this client may still be inside its signal.
    QMetaObject::invokeMethod(
        this,
        [this, &job] {
            if (job.index < 0)
                next(job);
        },
        Qt::QueuedConnection);
}
