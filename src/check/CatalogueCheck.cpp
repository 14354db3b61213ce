#include "check/CatalogueCheck.h"

#include "core/Inet.h"

#include <QUrl>

struct CatalogueCheck::Job {
    Inet inet;
    int index = -1;
};

namespace {

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Where an address leads, as far as "elsewhere" goes: scheme, host and port.
QString origin(const QUrl &url)
{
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
        connect(&job->inet, &Inet::StateChanged, this,
                [this, &ref](int state) { onState(ref, state); });
        m_jobsList.push_back(std::move(job));
    }
    for (auto &job : m_jobsList)
        next(*job);
    if (count() == 0 && !m_finishedTold) {
        m_finishedTold = true;
        QMetaObject::invokeMethod(this, &CatalogueCheck::finished, Qt::QueuedConnection);
    }
}

void CatalogueCheck::cancel()
{
    if (m_cancelled || m_finishedTold)
        return;
    m_cancelled = true;
    for (auto &job : m_jobsList)
        job->inet.Cancel();
    m_finishedTold = true;
    QMetaObject::invokeMethod(this, &CatalogueCheck::finished, Qt::QueuedConnection);
}

void CatalogueCheck::next(Job &job)
{
    while (!m_cancelled && m_nextIndex < count()) {
        job.index = m_nextIndex++;
        const QString action = m_engines.at(job.index).Action.trimmed();
        const QUrl url = QUrl::fromEncoded(action.toUtf8(), QUrl::TolerantMode);
        QString error;
        if (action.isEmpty()) {
            record(job.index, {Verdict::Gone, 0, QStringLiteral("no address")});
        } else if (!isWebAddress(url)) {
            record(job.index, {Verdict::Gone, 0, QStringLiteral("not a web address")});
        } else if (!job.inet.Execute(action, QStringLiteral("GET"), QString(), &error)) {
            record(job.index, {Verdict::Gone, 0, error});
        } else {
            return;
        }
    }
    job.index = -1;
}

void CatalogueCheck::onState(Job &job, int state)
{
    if (job.index < 0 || m_cancelled)
        return;
    Inet &inet = job.inet;
    const QUrl from =
        QUrl::fromEncoded(m_engines.at(job.index).Action.trimmed().toUtf8(), QUrl::TolerantMode);
    const QUrl to = QUrl::fromEncoded(inet.RedirectedTo().toUtf8(), QUrl::TolerantMode);
    const bool movedAway = !inet.RedirectedTo().isEmpty() && origin(to) != origin(from);
    if (state == Inet::icResponseCompleted) {
        const int status = inet.ResponseCode();
        Result result;
        result.httpStatus = status;
        if (status == 404 || status == 410) {
            result.verdict = Verdict::Gone;
            result.detail = QStringLiteral("HTTP %1").arg(status);
        } else if (movedAway) {
            result.verdict = Verdict::Moved;
            result.detail = inet.RedirectedTo();
        } else {
            result.verdict = Verdict::Answering;
        }
        decide(job, result);
        return;
    }
    if (state != Inet::icError)
        return;
    Result result;
    const Inet::Failure failure = inet.LastFailure();
    if (failure == Inet::Failure::HttpStatus) {
        result.httpStatus = inet.ResponseCode();
        const bool gone = result.httpStatus == 404 || result.httpStatus == 410;
        result.verdict = gone ? Verdict::Gone : movedAway ? Verdict::Moved : Verdict::Answering;
        result.detail = gone ? QStringLiteral("HTTP %1").arg(result.httpStatus)
            : movedAway      ? inet.RedirectedTo()
                             : QString();
    } else if (failure == Inet::Failure::Redirect) {
        result.verdict = Verdict::Moved;
        result.httpStatus = inet.ResponseCode();
        result.detail = inet.ResponseInfo();
    } else {
        result.verdict = Verdict::Gone;
        switch (failure) {
        case Inet::Failure::TimedOut:
            result.detail = QStringLiteral("time-out after %1 s").arg(inet.RequestTimeout());
            break;
        case Inet::Failure::Refused:
            result.detail = QStringLiteral("refused");
            break;
        case Inet::Failure::HostNotFound:
            result.detail = QStringLiteral("host not found");
            break;
        default:
            result.detail = inet.ResponseInfo();
            break;
        }
    }
    decide(job, result);
}

void CatalogueCheck::record(int index, Result result)
{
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
