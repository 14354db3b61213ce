#include "update/EngineDataUpdate.h"

#include "core/Directories.h"
#include "core/Inet.h"
#include "update/DataFileSet.h"
#include "update/UpdateSource.h"

#include <QDir>

namespace {

constexpr int kRequestTimeoutSeconds = 60;

// The client an update makes for itself when it is handed none: the system's default
// connection settings and a 60-second time-out, not the preferences.
Inet *ownClient(std::unique_ptr<Inet> &own)
{
    own = std::make_unique<Inet>();
    own->setAccessType(Inet::icUseDefault);
    own->setRequestTimeout(kRequestTimeoutSeconds);
    return own.get();
}

} // namespace

EngineDataUpdate::EngineDataUpdate(const QUrl &source, const QString &dataDirectory, Inet *client,
                                   QObject *parent)
    : QObject(parent)
    , m_client(client ? client : ownClient(m_ownClient))
    , m_reader(*m_client)
    , m_source(source)
    , m_dataDirectory(Directories::withTrailingSeparator(dataDirectory))
    , m_host(UpdateSource::hostName(source))
    , m_label1(waitMessage())
    , m_label2(QStringLiteral("Connecting to host: ") + m_host + QStringLiteral(" ....."))
{
    connect(m_client, &Inet::StateChanged, this, &EngineDataUpdate::onStateChanged);
    connect(m_client, &Inet::finished, this, &EngineDataUpdate::onFinished);
    connect(&m_reader, &ChunkReader::finished, this, &EngineDataUpdate::onBodyRead);
}

EngineDataUpdate::~EngineDataUpdate()
{
    // A client given by the window outlives us: leave it with nothing of ours in flight.
    if (!m_closed && m_client->StillExecuting())
        m_client->Cancel();
}

QString EngineDataUpdate::successMessage()
{
    return QStringLiteral("Engines file have been successfully updated. We recommend that ")
        + QStringLiteral("you update your Engine Data every two weeks.");
}

QString EngineDataUpdate::errorMessage()
{
    return QStringLiteral("Error occur when update engine data, please try again later. ")
        + QStringLiteral("If you still have problem to update the engine data. ")
        + QStringLiteral("please contact us for this problem.");
}

QString EngineDataUpdate::busyMessage()
{
    return QStringLiteral(
               "Quorvane has detected that there are some problems with your internet connection. ")
        + QStringLiteral("Please check your connection and try again. ")
        + QStringLiteral(
               "If you think this is our server problem please contact us for this program.");
}

QString EngineDataUpdate::waitMessage()
{
    return QStringLiteral("Please wait while updating your engine data .....");
}

bool EngineDataUpdate::isBusy() const
{
    // Reading a completed answer counts as busy too: a new start would mix two bodies.
    return m_client->StillExecuting() || m_reader.isReading();
}

void EngineDataUpdate::updateEngineData()
{
    if (m_closed)
        return;
    if (isBusy()) {
        m_label1 = busyMessage();
        m_label2Visible = false;
        Q_EMIT changed();
        return;
    }
    // A new start shows the window as it first was, also after an earlier update ended in it.
    m_label1 = waitMessage();
    m_label2 = QStringLiteral("Connecting to host: ") + m_host + QStringLiteral(" .....");
    m_label2Visible = true;
    m_failureReason.clear();
    m_texts = {};
    fetch(0);
}

void EngineDataUpdate::fetch(int step)
{
    m_reader.abandon();
    m_phase = Phase::Fetching;
    m_step = step;
    QString reason;
    const QUrl url = UpdateSource::stepUrl(m_source, step);
    if (!url.isValid()
        || !m_client->Execute(url.toString(QUrl::FullyEncoded), QStringLiteral("get"), QString(),
                              &reason)) {
        m_failureReason =
            url.isValid() ? reason : QStringLiteral("The update address is not valid.");
        failRequest();
        return;
    }
    Q_EMIT changed();
}

void EngineDataUpdate::failRequest()
{
    m_phase = Phase::Failed;
    m_label1 = errorMessage();
    m_label2Visible = false;
    Q_EMIT changed();
}

void EngineDataUpdate::onStateChanged(int state)
{
    if (m_closed || m_phase != Phase::Fetching)
        return;
    switch (state) {
    case Inet::icHostResolving:
        m_label2 = QStringLiteral("Connecting to host: ") + m_host + u' ';
        Q_EMIT changed();
        break;
    case Inet::icConnecting:
    case Inet::icConnected:
        m_label2 = QStringLiteral("Retrieving data from: ") + m_host;
        Q_EMIT changed();
        break;
    default:
        break;
    }
}

void EngineDataUpdate::onFinished(const RequestResult &result)
{
    if (m_closed || m_phase != Phase::Fetching)
        return;
    if (result.completed) {
        // saveEngineData: the body is read piece by piece, the event loop running between
        // pieces so the button stays usable; the file is written once the body is in.
        m_phase = Phase::Reading;
        m_reader.start();
        return;
    }
    // A server without the file says so by its status as well as by a page saying "not
    // found": both are a refused file.
    if (result.failure == RequestResult::Failure::HttpStatus
        && (result.status == 404 || result.status == 410)) {
        refuse(UpdateSource::fileName(m_step) + QStringLiteral(": the server has no such file (")
               + QString::number(result.status) + u' ' + result.info + u')');
        return;
    }
    m_failureReason = result.info;
    failRequest();
}

void EngineDataUpdate::onBodyRead()
{
    if (m_closed || m_phase != Phase::Reading)
        return;
    DownloadedFile::Judged judged = DownloadedFile::judge(m_step, m_reader.takeBody());
    if (!judged.refusal.isEmpty()) {
        refuse(judged.refusal);
        return;
    }
    m_texts[std::size_t(m_step)] = std::move(judged.text);
    if (m_step + 1 < UpdateSource::kStepCount) {
        fetch(m_step + 1);
        return;
    }
    if (!DataFileSet::save(m_dataDirectory, m_texts)) {
        refuse(QStringLiteral("The engine data files could not be written in ")
               + QDir::toNativeSeparators(m_dataDirectory) + u'.');
        return;
    }
    finish();
}

void EngineDataUpdate::refuse(const QString &reason)
{
    // Nothing is put in place: the data files stay the set they were.
    m_texts = {};
    m_failureReason = reason;
    m_phase = Phase::Refused;
    // The reason on a line of its own after the message, which stays as it always read.
    m_label1 = errorMessage() + u'\n' + reason;
    m_label2.clear();
    m_label2Visible = true;
    Q_EMIT changed();
}

void EngineDataUpdate::finish()
{
    m_texts = {};
    m_phase = Phase::Done;
    m_label1 = successMessage();
    m_label2.clear();
    m_label2Visible = false;
    Q_EMIT changed();
}

void EngineDataUpdate::pressButton()
{
    if (cancels(m_phase)) {
        m_label2Visible = false;
        m_client->Cancel();
    }
    windowClosed();
    Q_EMIT closeRequested();
}

void EngineDataUpdate::windowClosed()
{
    if (m_closed)
        return;
    m_closed = true;
    m_reader.abandon();
    m_texts = {};
    // Ends a transfer also when the button already read "Close" (an update asked for again).
    if (m_client->StillExecuting())
        m_client->Cancel();
    Q_EMIT changed();
}
