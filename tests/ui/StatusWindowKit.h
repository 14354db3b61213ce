#pragma once

// What the status window tests share: its controls found by name and what they show.

#include "core/TextCodec.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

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

} // namespace StatusWindowKit
