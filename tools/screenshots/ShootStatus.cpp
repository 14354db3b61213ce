/*
 * Points the program at eleven engines on a local server and photographs a run from the welcome
 * page to the report, then the history, the key question, the update window and the preferences.
 * Each engine's path decides its answer, so one run shows successes, a refusal and an engine that
 * hangs. The steps share one window, one selection and one catalogue file and depend on their
 * order: the history needs a finished run, and the key question replaces the catalogue.
 */
#include "ShootStatus.h"
#include "ShootKit.h"

#include "ShootHistory.h"
#include "ShootKey.h"

#include "app/clsMain.h"
#include "ui/Prompt.h"
#include "ui/frmMain.h"
#include "ui/frmPreference.h"
#include "ui/frmStatus.h"
#include "ui/frmUpdateEngines.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Engines on 127.0.0.1: each path answers with a thank-you page at once, "/wait" never.
class EngineServer : public QTcpServer
{
public:
    EngineServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // Peeked, not read, so a request that arrives in pieces is looked at from its
                    // start each time.
                    const QByteArray head = socket->peek(4096);
                    // The space before the path ties the match to the request line, as in "GET
                    // /wait HTTP/1.1". Returning here leaves the connection open without an
                    // answer.
                    if (!head.contains("\r\n\r\n") || head.contains(" /wait"))
                        return;
                    socket->readAll();
                    if (head.contains(" /deny")) {
                        socket->write("HTTP/1.1 403 Forbidden\r\nConnection: close\r\n"
                                      "Content-Length: 0\r\n\r\n");
                        socket->disconnectFromHost();
                        return;
                    }
                    // Worded like a real engine's confirmation, so the program has a reply text to
                    // judge and to show.
                    const QByteArray page =
                        "<html><body><h2>Thank you</h2><p>Your site has been added to our "
                        "index. It will be listed within a few days.</p></body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: "
                                  "close\r\nContent-Length: "
                                  + QByteArray::number(page.size()) + "\r\n\r\n" + page);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QByteArray url(const QByteArray &path) const
    {
        return "http://127.0.0.1:" + QByteArray::number(serverPort()) + path;
    }
};

} // namespace

bool shootStatusWindows(frmMain &window, clsMain &core, const QString &dataDirectory,
                        const QString &out, const Shooter &shoot)
{
    EngineServer server;
    if (!server.isListening())
        return false;
    // A catalogue of its own, on this machine only.
    const char *names[] = {"Acme Search",    "BlueDirectory",   "Citylinks",    "Daily News Index",
                           "Everything Web", "Free Links Page", "Globe Finder", "Hotsites",
                           "Indexa",         "Jumpstation",     "Kiosk Links"};
    QByteArray engines;
    for (int i = 0; i < 11; ++i) {
        // Number 2 is refused, number 7 never gets an answer, and the others have a path of their
        // own, such as /e0 for number 0. Number 4 gets an empty address further down, so its path
        // goes unused.
        const QByteArray path = i == 7 ? QByteArray("/wait")
            : i == 2                   ? QByteArray("/deny")
                                       : "/e" + QByteArray::number(i);
        // One quoted, comma-separated line per engine. Number 0 becomes "Acme
        // Search","UK","engine","N","GET", then the server's address ending in /e0, then
        // "u=<url>".
        engines += QByteArray("\"") + names[i] + "\",\"UK\",\"engine\",\"N\",\"GET\",\""
            + (i == 4 ? QByteArray() : server.url(path)) + "\",\"u=<url>\"\r\n";
    }
    QFile file(dataDirectory + QStringLiteral("engqvr.dat"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(engines) != engines.size())
        return false;
    // Closed before loadEngines() below, so that the whole catalogue is on disk when it is read.
    file.close();

    bool ok = true;
    {
        // Before any answer comes in, the pane shows the welcome page.
        frmStatus status(core, &window);
        // This window is a child of the main window only until the block ends; the search for the
        // run's frmStatus further down must not find it.
        status.show();
        ok &= shoot(out + QStringLiteral("status-welcome.png"), {&status});
        status.close();
    }
    // Says Yes where a box offers it and OK otherwise, so no question stops the run.
    Prompt::setBoxAnswerer([](const Prompt::Box &box) {
        return box.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    {
        // Back to the profile and forward again loads the new catalogue; then all of it, Start.
        window.show();
        auto *step = find<QPushButton>(&window, "Command1_1");
        // The button reads Next only on the profile tab. Clicking it there would move forward too
        // early, before the new catalogue is loaded.
        if (step->text() != QLatin1String("&Next >>"))
            step->click();
        // Nothing of the fixture catalogue may stay selected: its engines are not on this machine.
        core.selection().clearSelection();
        core.loadEngines(window.profile().Category, window.profile().WebType);
        step->click();
        find<QPushButton>(&window, "cmdSelect_1")->click();
        // All eleven must be selected, the one without an address included; any other number means
        // the catalogue or the selection is not the expected one.
        if (core.selection().selectedCount() != 11)
            return false;
        ok &= shootPreview(window, out, shoot);
        find<QPushButton>(&window, "Command1_0")->click();
        // Time for the quick engines to answer, while the run stays held up at the one that never
        // does.
        settle(1500);
        frmStatus *status = window.findChild<frmStatus *>();
        if (!status)
            return false;
        ok &= shoot(out + QStringLiteral("status-run.png"), {status});
        ok &= shootReasons(*status, out, shoot);
        // Skip the engine that never answers; the rest go through to the report.
        find<QPushButton>(status, "Command1_1")->click();
        // After the skip the remaining engines need time to be answered before the report is
        // complete.
        settle(1500);
        ok &= shoot(out + QStringLiteral("status-report.png"), {status});
        find<QPushButton>(status, "cmdReport_1")->click();
        ok &= shoot(out + QStringLiteral("status-report-text.png"), {status});
        status->close();
    }
    ok &= shootHistory(window, out, shoot);
    // The server's root stands for the user's site, so the request for the key file gets the
    // thank-you page instead of the key, which raises the question.
    ok &= shootKeyQuestion(window, core, dataDirectory, server.url("/"), out, shoot);
    {
        frmUpdateEngines update(core, &window);
        update.show();
        ok &= shoot(out + QStringLiteral("update.png"), {&update});
        update.close();
    }
    {
        frmPreference dialog(core, &window);
        dialog.show();
        ok &= shoot(out + QStringLiteral("preferences.png"), {&dialog});
        dialog.close();
    }
    // Takes the automatic answers away again, once the last window that might ask something is
    // closed.
    Prompt::setBoxAnswerer({});
    return ok;
}
