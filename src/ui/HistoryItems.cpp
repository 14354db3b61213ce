/*
 * Adds two actions to a menu, each of which creates a new window on every trigger, with the main
 * window as its parent.
 */
#include "ui/HistoryItems.h"

#include "app/clsMain.h"
#include "ui/frmHistory.h"
#include "ui/frmMain.h"
#include "ui/frmPreview.h"

#include <QAction>
#include <QMenu>

namespace HistoryItems {

void add(QMenu *menu, QAction *before, frmMain &window, clsMain &core)
{
    QAction *history = new QAction(QStringLiteral("&History"), menu);
    history->setObjectName(QStringLiteral("mnuHistory"));
    // The main window is the connection's context, so this handler, which holds references to it
    // and the core, is disconnected when the window is destroyed.
    QObject::connect(history, &QAction::triggered, &window, [&window, &core] {
        auto *history = new frmHistory(core, &window);
        QObject::connect(history, &frmHistory::retryRequested, &window, &frmMain::retryFailed);
        history->show();
    });
    QAction *preview = new QAction(QStringLiteral("Pre&view"), menu);
    preview->setObjectName(QStringLiteral("mnuPreview"));
    QObject::connect(preview, &QAction::triggered, &window, [&window, &core] {
        (new frmPreview(core, window.profile(), &window))->show();
    });
    menu->insertActions(before, {history, preview});
}

} // namespace HistoryItems
