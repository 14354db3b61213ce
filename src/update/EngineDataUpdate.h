#pragma once

#include "core/ChunkReader.h"
#include "update/DownloadedFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class Inet;
struct RequestResult;

// The engine data update behind the update window: fetches the three data files one after
// another with the window's own HTTP client, keeps each aside once it has passed its check, puts
// the three in place together when the last has arrived, and keeps what the window shows as
// values. The window only shows them and forwards its button and its closing.
class EngineDataUpdate : public QObject
{
    Q_OBJECT
public:
    // source: the base from updateSource(); dataDirectory: where the files are written.
    // client: an HTTP client set up by its owner and left as it is, or nullptr for one of the
    // update's own with the default connection settings and a 60-second time-out.
    EngineDataUpdate(const QUrl &source, const QString &dataDirectory, Inet *client = nullptr,
                     QObject *parent = nullptr);
    ~EngineDataUpdate() override;

    static QString successMessage();
    static QString errorMessage();
    static QString busyMessage();
    static QString waitMessage();
    static QString cancelCaption() { return QStringLiteral("&Cancel"); }
    static QString closeCaption() { return QStringLiteral("Close"); }

    // What the window shows.
    QString label1Text() const { return m_label1; }
    QString label2Text() const { return m_label2; }
    bool isLabel2Visible() const { return m_label2Visible; }
    QString buttonCaption() const { return cancels(m_phase) ? cancelCaption() : closeCaption(); }
    int nUpdateStep() const { return m_step; }
    // True once the update ended by the button or by the window's closing.
    bool isClosed() const { return m_closed; }

    // The update server's host as the labels name it.
    QString hostName() const { return m_host; }
    // Why the update failed: the client's words for its failed request, or why a file was
    // refused or not written; a refusal's reason also shows in label1Text() after the error
    // message.
    QString failureReason() const { return m_failureReason; }
    Inet &client() { return *m_client; }

    // Starts from step 0, or shows the busy message while a file is still on its way.
    void updateEngineData();
    // The window's one button: cancels while it reads "&Cancel", and asks the window to close.
    void pressButton();
    // The window has closed, by any means: nothing more is fetched or written.
    void windowClosed();

Q_SIGNALS:
    // Any of the shown values changed.
    void changed();
    // The window should show the main window again and close.
    void closeRequested();

private:
    // Fetching a step's file, reading its body, or ended in one of three ways. The button
    // cancels until the update has ended by an error event or by success; a refused or unwritten
    // file leaves it at cancelling, as the window has always shown.
    enum class Phase { Fetching, Reading, Refused, Failed, Done };
    static bool cancels(Phase phase) { return phase != Phase::Failed && phase != Phase::Done; }

    void onStateChanged(int state);
    void onFinished(const RequestResult &result);
    void fetch(int step);
    void failRequest();
    void onBodyRead();
    void refuse(const QString &reason);
    void finish();
    bool isBusy() const;

    std::unique_ptr<Inet> m_ownClient;
    Inet *m_client = nullptr;
    ChunkReader m_reader;
    QUrl m_source;
    QString m_dataDirectory;
    QString m_host;

    QString m_label1;
    QString m_label2;
    bool m_label2Visible = true;
    Phase m_phase = Phase::Fetching;
    int m_step = 0;
    bool m_closed = false;
    QString m_failureReason;
    // The files that arrived and passed, by step; written as a set after the last.
    DownloadedFile::Set m_texts;
};
