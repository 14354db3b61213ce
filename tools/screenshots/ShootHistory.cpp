/*
 * Opens the preview, the tooltip of a status row and the history window, and hands each to the
 * caller's shoot function. The preview and the history are opened through the main window's menu
 * actions and then looked up among its children; if one is not found, the step returns false.
 * shootReasons instead works on a status window that is already open, with a run far enough on to
 * have a row 6.
 */
#include "ShootHistory.h"
#include "ShootKit.h"

#include "ui/frmHistory.h"
#include "ui/frmMain.h"
#include "ui/frmPreview.h"
#include "ui/frmStatus.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>

bool shootPreview(frmMain &window, const QString &out, const Shooter &shoot)
{
    window.findChild<QAction *>(QStringLiteral("mnuPreview"))->trigger();
    auto *preview = window.findChild<frmPreview *>();
    if (!preview)
        return false;
    settle(300);
    const bool ok = shoot(out + QStringLiteral("preview.png"), {preview});
    preview->close();
    preview->deleteLater();
    return ok;
}

bool shootReasons(frmStatus &status, const QString &out, const Shooter &shoot)
{
    auto *list = status.findChild<QTreeView *>(QStringLiteral("ListView1"));
    // The tooltip of the last engine decided, as the pointer resting on its row shows it: below
    // it only the engine in flight, so no reason is hidden.
    const QModelIndex row = list->model()->index(6, 2);
    // visualRect() is in viewport coordinates, so the viewport, not the list, has to do the
    // mapping to the screen.
    const QRect rect = list->visualRect(row);
    QToolTip::showText(list->viewport()->mapToGlobal(rect.center()),
                       row.data(Qt::ToolTipRole).toString(), list->viewport(), rect);
    settle(500);
    QWidget *tip = nullptr;
    // QToolTip gives no access to its window, so it is found by the name of Qt's internal class
    // among the top-level widgets.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            tip = widget;
    }
    // Without a visible tooltip the status window is taken alone, and that still counts as
    // success.
    const bool ok = tip ? shoot(out + QStringLiteral("status-reasons.png"), {&status, tip})
                        : shoot(out + QStringLiteral("status-reasons.png"), {&status});
    QToolTip::hideText();
    return ok;
}

bool shootHistory(frmMain &window, const QString &out, const Shooter &shoot)
{
    window.findChild<QAction *>(QStringLiteral("mnuHistory"))->trigger();
    auto *history = window.findChild<frmHistory *>(QStringLiteral("frmHistory"));
    if (!history)
        return false;
    auto *runs = history->findChild<QTreeWidget *>(QStringLiteral("lstRuns"));
    if (runs->topLevelItemCount() > 0)
        runs->setCurrentItem(runs->topLevelItem(0));
    history->resize(history->sizeHint().expandedTo(history->minimumSize()));
    settle(300);
    const bool ok = shoot(out + QStringLiteral("history.png"), {history});
    history->close();
    return ok;
}
