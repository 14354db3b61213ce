/*
 * Runs a submission of many pages against a small local server and photographs the status window
 * while the second batch waits. The server's address is appended to catqvr.dat as an IndexNow
 * section, a large sitemap is written, and the Pages window then reads and submits it. The server
 * lives on this function's stack and answers through the same event loop, so replies go out only
 * while events are being processed.
 */
#include "ShootPagesRun.h"
#include "ShootKit.h"

#include "ui/Prompt.h"
#include "ui/frmMain.h"
#include "ui/frmPages.h"
#include "ui/frmStatus.h"

#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Answers each whole POST: 202 for the first, then 429 with a wait, then 202 again.
class IndexNowServer : public QTcpServer
{
public:
    IndexNowServer()
    {
        // Port 0 lets the system choose a free port, which url() reads back.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QByteArray url(const QByteArray &path) const
    {
        return "http://127.0.0.1:" + QByteArray::number(serverPort()) + path;
    }

private:
    void answer(QTcpSocket *socket)
    {
        // Peeking leaves the request in the socket, so each readyRead can look again from its
        // start until the whole of it is there.
        const QByteArray head = socket->peek(1 << 16);
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qsizetype length = 0;
        const qsizetype at = head.toLower().indexOf("content-length:");
        // The header name with its colon is 15 characters long. For "Content-Length: 42" the line
        // end lies 18 past its start, so 18 - 15 = 3 characters are taken, " 42", which trims to
        // 42. Without the header the length stays 0.
        if (at >= 0 && at < end)
            length = head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        if (socket->bytesAvailable() < end + 4 + length)
            return;
        socket->readAll();
        // The count goes up once per whole request, across connections: it is 0 for the first, 1
        // for the second, which gets the 429, and 2 or more afterwards.
        const QByteArray status =
            m_posts++ == 1 ? "429 Too Many Requests\r\nRetry-After: 20" : "202 Accepted";
        socket->write("HTTP/1.1 " + status + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
        socket->disconnectFromHost();
    }

    int m_posts = 0;
};

} // namespace

bool shootPagesRun(frmMain &window, const QString &dataDirectory, const QString &out,
                   const Shooter &shoot)
{
    IndexNowServer server;
    // Opened for appending, so the sections already in the file stay.
    QFile request(dataDirectory + QStringLiteral("catqvr.dat"));
    const QString sitemap = dataDirectory + QStringLiteral("sitemap-all.xml");
    QFile map(sitemap);
    if (!server.isListening() || !request.open(QIODevice::Append)
        || !map.open(QIODevice::WriteOnly))
        return false;
    request.write("\r\n[IndexNow]\r\nBatchMethod=JSON\r\nBatchAction=" + server.url("/indexnow")
                  + "\r\nBatchData={\"host\": <host>, \"key\": <password>, \"keyLocation\": "
                    "<keylocation>, \"urlList\": [<urllist>]}\r\n");
    request.close();
    map.write("<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n");
    // IndexNow takes at most 10000 addresses in one post, so 10007 make a full batch and a second
    // one of 7.
    for (int i = 0; i < 10007; ++i)
        map.write("<url><loc>http://hillside-pottery.example/gallery/piece-" + QByteArray::number(i)
                  + "</loc></url>\n");
    map.write("</urlset>\n");
    map.close();

    window.findChild<QAction *>(QStringLiteral("mnuFilePages"))->trigger();
    auto *pagesWindow = window.findChild<frmPages *>(QStringLiteral("frmPages"));
    pagesWindow->findChild<QLineEdit *>(QStringLiteral("txtSource"))->setText(sitemap);
    auto *read = pagesWindow->findChild<QPushButton *>(QStringLiteral("cmdRead"));
    read->click();
    // Reading goes on after the click; the button being enabled again marks its end. The wait
    // stops after 100 rounds of 100 ms, about ten seconds.
    for (int i = 0; i < 100 && !read->isEnabled(); ++i)
        settle(100);
    Prompt::setBoxAnswerer([](const Prompt::Box &) { return QMessageBox::Ok; });
    pagesWindow->findChild<QPushButton *>(QStringLiteral("cmdSubmit"))->click();
    auto *status = window.findChild<frmStatus *>();
    bool ok = status != nullptr;
    if (ok) {
        // Long enough for both answers to arrive, and well inside the 20 seconds the server asks
        // for, so the wait is still showing.
        settle(2500);
        ok = shoot(out + QStringLiteral("pages-run.png"), {status});
        status->close();
    }
    Prompt::setBoxAnswerer({});
    settle(100);
    pagesWindow->close();
    return ok;
}
