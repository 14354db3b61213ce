#include "update/EngineDataUpdate.h"

#include "core/Directories.h"
#include "core/Inet.h"
#include "update/DownloadedFile.h"
#include "update/UpdateSource.h"

#include <QTimer>

namespace {

constexpr int kChunkSize = 1024;
constexpr int kRequestTimeoutSeconds = 60;

} // namespace

EngineDataUpdate::EngineDataUpdate(const QUrl &source, const QString &dataDirectory, Inet *client,
                                   QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_dataDirectory(Directories::withTrailingSeparator(dataDirectory))
    , m_host(UpdateSource::hostName(source))
    , m_label1(waitMessage())
    , m_label2(QStringLiteral("Connecting to host: ") + m_host + QStringLiteral(" ....."))
    , m_caption(cancelCaption())
{
    if (!client) {
        m_ownClient = std::make_unique<Inet>();
        client = m_ownClient.get();
    }
    m_client = client;
    m_client->setAccessType(Inet::icUseDefault);
    m_client->setRequestTimeout(kRequestTimeoutSeconds);
    connect(m_client, &Inet::StateChanged, this, &EngineDataUpdate::onStateChanged);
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
    return QStringLiteral("Quorvane has detected that there are some problems with your internet connection. ")
        + QStringLiteral("Please check your connection and try again. ")
        + QStringLiteral("If you think this is our server problem please contact us for this program.");
}

QString EngineDataUpdate::waitMessage()
{
    return QStringLiteral("Please wait while updating your engine data .....");
}

bool EngineDataUpdate::isBusy() const
{
    // Reading a completed answer counts as busy too: a new start would mix two bodies.
    return m_client->StillExecuting() || m_reading;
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
    m_caption = cancelCaption();
    m_failureReason.clear();
    fetch(0);
}

void EngineDataUpdate::fetch(int step)
{
    ++m_session;
    m_step = step;
    Q_EMIT changed();
    QString reason;
    const QUrl url = UpdateSource::stepUrl(m_source, step);
    if (!url.isValid() || !m_client->Execute(url.toString(QUrl::FullyEncoded), QStringLiteral("get"), QString(), &reason)) {
        m_failureReason = url.isValid() ? reason : QStringLiteral("The update address is not valid.");
        failRequest();
    }
}

void EngineDataUpdate::failRequest()
{
    m_label1 = errorMessage();
    m_label2Visible = false;
    m_caption = closeCaption();
    Q_EMIT changed();
}

void EngineDataUpdate::setLabel2(const QString &text, bool visible)
{
    m_label2 = text;
    m_label2Visible = visible;
    Q_EMIT changed();
}

void EngineDataUpdate::onStateChanged(int state)
{
    if (m_closed || m_reading)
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
    case Inet::icError:
        m_failureReason = m_client->ResponseInfo();
        failRequest();
        break;
    case Inet::icResponseCompleted:
        // saveEngineData: the body is read piece by piece, returning to the event loop between
        // pieces so the button stays usable; the outcome arrives in saved().
        m_reading = true;
        m_body.clear();
        readNextChunk(m_session);
        break;
    default:
        break;
    }
}

void EngineDataUpdate::readNextChunk(quint64 session)
{
    // A cancelled client answers empty pieces: never take that for the end of the body.
    if (m_closed || session != m_session)
        return;
    const QByteArray chunk = m_client->GetChunk(kChunkSize);
    if (chunk.isEmpty()) {
        m_reading = false;
        const QString path = m_dataDirectory + UpdateSource::fileName(m_step);
        saved(DownloadedFile::save(path, m_body));
        return;
    }
    m_body.append(chunk);
    QTimer::singleShot(0, this, [this, session] { readNextChunk(session); });
}

void EngineDataUpdate::saved(bool ok)
{
    m_body.clear();
    if (!ok) {
        m_label1 = errorMessage();
        setLabel2(QString(), true);
        return;
    }
    if (m_step + 1 < UpdateSource::kStepCount) {
        fetch(m_step + 1);
        return;
    }
    m_label1 = successMessage();
    m_caption = closeCaption();
    setLabel2(QString(), false);
}

void EngineDataUpdate::pressButton()
{
    if (m_caption == cancelCaption()) {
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
    ++m_session;
    m_reading = false;
    m_body.clear();
    // Ends a transfer also when the button already read "Close" (an update asked for again).
    if (m_client->StillExecuting())
        m_client->Cancel();
    Q_EMIT changed();
}
