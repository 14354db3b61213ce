#pragma once

#include <QWidget>

#include <array>

class clsMain;
class EngineList;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;

// The second tab of the main window (Frame2): the catalogue and the selection list with the
// buttons and the type menu that move engines between them, and the two counts. The lists are
// views over the core's models; every move is the selection's own operation.
class EngineTab : public QWidget
{
    Q_OBJECT
public:
    explicit EngineTab(clsMain &core, QWidget *parent = nullptr);

    // The lists are built when the tab is first shown, or here when asked for before.
    QTreeView *catalogueView();
    QTreeView *selectionView();
    QMenu *popupMenu() const { return mnuPopup; }

    // Load step: "<" starts disabled.
    void disableRemoveOne();

public Q_SLOTS:
    void cmdSelect_Click(int index);
    void cmdRemove_Click(int index);
    void cmdFilter_Click();
    void mnuFilterSelect_Click(int index);

Q_SIGNALS:
    // After every move: the start button follows the selection count.
    void selectionUpdated(bool startEnabled);
    // "Pages..." pressed: the main window opens the Pages window.
    void pagesRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The two lists in the places kept for them; the start-up shows the other tab.
    void buildLists();
    QTreeView *makeList(const QString &name, EngineList &list);
    QList<int> highlightedRows(QTreeView *view) const;
    void showCounts();
    void enableRemoveButtons();
    void showPopup(const QPoint &globalPos);

    clsMain &m_core;
    QTreeView *ListView1 = nullptr;
    QTreeView *ListView2 = nullptr;
    // Where the lists go until they are built, sized as they will be.
    std::array<QWidget *, 2> m_listPlaces {};
    std::array<QPushButton *, 2> cmdSelect {};
    std::array<QPushButton *, 2> cmdRemove {};
    QPushButton *cmdFilter = nullptr;
    QMenu *mnuPopup = nullptr;
    QLabel *lblTotalEngines = nullptr;
    QLabel *lblSelectedEngines = nullptr;
};
