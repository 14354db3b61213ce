#pragma once

class QAction;
class QMenu;
class clsMain;
class frmMain;

// The File menu's History and Preview items, which open their windows over the main window.
namespace HistoryItems {

// Inserts both items before the menu's item `before`.
void add(QMenu *menu, QAction *before, frmMain &window, clsMain &core);

} // namespace HistoryItems
