#pragma once

// What the status window tests share: its surroundings (loopback engines, a core, the boxes
// answered), its controls found by name and what they show.

#include "EventWaits.h"
#include "WindowTestKit.h"
#include "core/TextCodec.h"
#include "ui/frmStatus.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace StatusWindowKit {

template <typename T> inline T *child(QWidget &window, const QString &name)
{
    return window.findChild<T *>(name);
}

inline QPushButton *command1(QWidget &w, int i)
{
    return child<QPushButton>(w, QStringLiteral("Command1_%1").arg(i));
}
inline QPushButton *cmdReport(QWidget &w, int i)
{
    return child<QPushButton>(w, QStringLiteral("cmdReport_%1").arg(i));
}
inline QString panel(QWidget &w, int i)
{
    return child<QLabel>(w, QStringLiteral("Panel%1").arg(i))->text();
}
inline bool shown(QWidget &w, const char *name)
{
    return !child<QWidget>(w, QString::fromLatin1(name))->isHidden();
}

inline QString buttons(QWidget &w)
{
    QStringList parts;
    for (int i = 0; i < 3; ++i)
        parts << command1(w, i)->text() + (command1(w, i)->isEnabled() ? ":1" : ":0");
    return parts.join(u'|');
}

// Rows as the view shows them: "name=status" in the view's order.
inline QStringList rows(QWidget &w)
{
    QTreeView *view = child<QTreeView>(w, QStringLiteral("ListView1"));
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, 0).data().toString() + u'='
                + view->model()->index(r, 1).data().toString();
    return out;
}

inline void clickHeader(QWidget &w, int column)
{
    QHeaderView *header = child<QTreeView>(w, QStringLiteral("ListView1"))->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
}

inline QByteArray asWritten(const QString &document)
{
    return TextCodec::encode(QString(document + QStringLiteral("\r\n")));
}

// Lets events run until the window shows its report.
inline bool waitForReport(QWidget &window, int timeoutMs = 10000)
{
    return runUntil([&] { return shown(window, "Frame1_1"); }, timeoutMs);
}

// A status window's surroundings for one test: loopback engines, a core that sends to them
// directly with a five-second time-out, and the boxes answered in place of the user.
struct StatusRig {
    StatusRig()
        : desk(false)
    {
        desk.settings->setValue(QStringLiteral("Preference/AccessType"), QStringLiteral("1"));
        desk.settings->setValue(QStringLiteral("Preference/TimeOut"), QStringLiteral("5"));
        desk.newCore();
        boxes = std::make_unique<WindowTestKit::Boxes>();
    }

    // An engine of the engine data file that sends data by GET to path on the server; with no
    // path it has no address.
    QByteArray engineLine(const QString &name, const QString &path,
                          const QByteArray &data = "u=<url>&t=<title>") const
    {
        const QByteArray url = path.isEmpty() ? QByteArray() : server.url(path).toUtf8();
        return name.toUtf8() + ",UK,engine,N,GET," + url + ',' + data + "\r\n";
    }

    // An engine whose address refuses the connection.
    QByteArray refusedLine(const QString &name) const
    {
        return name.toUtf8() + ",UK,engine,N,GET,http://127.0.0.1:"
            + QByteArray::number(closedPort()) + "/x,u=<url>\r\n";
    }

    std::unique_ptr<frmStatus> openWindow()
    {
        auto window = std::make_unique<frmStatus>(*desk.core);
        WindowTestKit::showActive(*window);
        return window;
    }

    LoopbackServer server;
    WindowTestKit::Desk desk;
    std::unique_ptr<WindowTestKit::Boxes> boxes;
};

} // namespace StatusWindowKit
