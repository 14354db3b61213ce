#include "ui/EngineTab.h"

#include "app/clsMain.h"
#include "ui/AccessibleNames.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QSize listMinimumSize(const QWidget &tab)
{
    return QSize(tab.fontMetrics().averageCharWidth() * 34, tab.fontMetrics().height() * 18);
}

} // namespace

namespace {

// The place of a list until it is built: what a list view asks of the layout by default (a
// scroll area that does not follow its contents), within the least size makeList gives it.
class ListPlace : public QWidget
{
public:
    explicit ListPlace(QWidget &tab)
        : QWidget(&tab)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumSize(listMinimumSize(tab));
        // A turn in the tab order, which the list takes over.
        setFocusPolicy(Qt::StrongFocus);
    }

    QSize sizeHint() const override { return QSize(256, 192); }
};

} // namespace

EngineTab::EngineTab(clsMain &core, QWidget *parent)
    : QWidget(parent)
    , m_core(core)
{
    setObjectName(QStringLiteral("Frame2"));

    // Created left to right, so the tab order follows the layout; the lists take the turns of
    // their places when they are built.
    m_listPlaces[0] = new ListPlace(*this);

    auto *buttons = new QVBoxLayout;
    // Together with the stretch at the end, this keeps the button group centred in height beside
    // the lists.
    buttons->addStretch(1);
    const QString selectCaptions[] = {QStringLiteral(">"), QStringLiteral(">>")};
    // Index 0 acts on the highlighted rows and 1 on everything; the same index picks the caption,
    // the object name and the branch taken in cmdSelect_Click.
    for (int i = 0; i < 2; ++i) {
        cmdSelect[i] = new QPushButton(selectCaptions[i], this);
        cmdSelect[i]->setObjectName(QStringLiteral("cmdSelect_%1").arg(i));
        connect(cmdSelect[i], &QPushButton::clicked, this, [this, i] { cmdSelect_Click(i); });
        AccessibleNames::name(*cmdSelect[i],
                              i == 0 ? QStringLiteral("Select") : QStringLiteral("Select all"));
        buttons->addWidget(cmdSelect[i]);
    }
    buttons->addSpacing(fontMetrics().height());
    const QString removeCaptions[] = {QStringLiteral("<"), QStringLiteral("<<")};
    for (int i = 0; i < 2; ++i) {
        cmdRemove[i] = new QPushButton(removeCaptions[i], this);
        cmdRemove[i]->setObjectName(QStringLiteral("cmdRemove_%1").arg(i));
        connect(cmdRemove[i], &QPushButton::clicked, this, [this, i] { cmdRemove_Click(i); });
        AccessibleNames::name(*cmdRemove[i],
                              i == 0 ? QStringLiteral("Remove") : QStringLiteral("Remove all"));
        buttons->addWidget(cmdRemove[i]);
    }
    buttons->addSpacing(fontMetrics().height());
    cmdFilter = new QPushButton(QStringLiteral("&Filter"), this);
    cmdFilter->setObjectName(QStringLiteral("cmdFilter"));
    connect(cmdFilter, &QPushButton::clicked, this, &EngineTab::cmdFilter_Click);
    buttons->addWidget(cmdFilter);
    buttons->addSpacing(fontMetrics().height());
    auto *cmdPages = new QPushButton(QStringLiteral("&Pages..."), this);
    cmdPages->setObjectName(QStringLiteral("cmdPages"));
    cmdPages->setAccessibleName(QStringLiteral("Pages"));
    connect(cmdPages, &QPushButton::clicked, this, &EngineTab::pagesRequested);
    buttons->addWidget(cmdPages);
    buttons->addStretch(1);

    m_listPlaces[1] = new ListPlace(*this);

    mnuPopup = new QMenu(QStringLiteral("&Popup"), this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    // The order matters: an item's position here is the index that mnuFilterSelect_Click hands to
    // typeForMenuIndex.
    const QString filterCaptions[] = {
        QStringLiteral("&Spider Engines"), QStringLiteral("&Directories"),
        QStringLiteral("&News Directories"), QStringLiteral("&All Links")};
    for (int i = 0; i < 4; ++i) {
        QAction *item = mnuPopup->addAction(filterCaptions[i]);
        item->setObjectName(QStringLiteral("mnuFilterSelect_%1").arg(i));
        connect(item, &QAction::triggered, this, [this, i] { mnuFilterSelect_Click(i); });
    }

    auto *totalCaption = new QLabel(QStringLiteral("Total engines:"), this);
    lblTotalEngines = new QLabel(m_core.catalogue().totalEnginesText(), this);
    lblTotalEngines->setObjectName(QStringLiteral("lblTotalEngines"));
    auto *selectedCaption = new QLabel(QStringLiteral("Select engines:"), this);
    lblSelectedEngines = new QLabel(m_core.selection().selectedEnginesText(), this);
    lblSelectedEngines->setObjectName(QStringLiteral("lblSelectedEngines"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_listPlaces[0], 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addWidget(m_listPlaces[1], 0, 2);
    auto *total = new QHBoxLayout;
    total->addWidget(totalCaption);
    total->addWidget(lblTotalEngines);
    total->addStretch(1);
    grid->addLayout(total, 1, 0);
    auto *selected = new QHBoxLayout;
    selected->addWidget(selectedCaption);
    selected->addWidget(lblSelectedEngines);
    selected->addStretch(1);
    grid->addLayout(selected, 1, 2);
    // Only the two list columns share spare width; the button column between them keeps its own.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    connect(&m_core.catalogue(), &EngineCatalogue::catalogueCountChanged, this,
            &EngineTab::showCounts);
    connect(&m_core.selection(), &EngineSelection::counted, this, &EngineTab::showCounts);
    // The labels are refreshed before selectionUpdated goes out, so a slot connected directly to
    // it finds them current.
    connect(&m_core.selection(), &EngineSelection::updated, this, [this] {
        showCounts();
        Q_EMIT selectionUpdated(m_core.selection().startEnabled());
    });
}

void EngineTab::buildLists()
{
    if (ListView1)
        return;
    ListView1 = makeList(QStringLiteral("ListView1"), m_core.catalogue().list());
    ListView2 = makeList(QStringLiteral("ListView2"), m_core.selection().list());
    const std::array<QTreeView *, 2> lists = {ListView1, ListView2};
    for (int i = 0; i < 2; ++i) {
        delete layout()->replaceWidget(m_listPlaces[i], lists[i]);
        setTabOrder(m_listPlaces[i], lists[i]);
        delete m_listPlaces[i];
        m_listPlaces[i] = nullptr;
        // Shown and placed now, not on the next turn of the event loop.
        lists[i]->setVisible(isVisible());
    }
    layout()->activate();
    AccessibleNames::name(*ListView1, QStringLiteral("Search engines"),
                          QStringLiteral("The engines of the catalogue for the site's category; "
                                         "> adds the selected rows to the engines to submit to."));
    AccessibleNames::name(*ListView2, QStringLiteral("Selected engines"),
                          QStringLiteral("The engines a run submits to, in the order shown; "
                                         "< takes the selected rows out again."));

    // The handler takes all highlighted rows, not just the index that was double-clicked.
    connect(ListView1, &QTreeView::doubleClicked, this, [this] { cmdSelect_Click(0); });
    // A double click on a selected engine takes it out again, as "<" does.
    connect(ListView2, &QTreeView::doubleClicked, this, [this] { cmdRemove_Click(0); });
    // The remove buttons follow a click in the selection list, and the keyboard's way of
    // picking a row there.
    connect(ListView2->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &EngineTab::enableRemoveButtons);

    // Mouse events reach an item view through its viewport, key events through the view itself, so
    // ListView2 is watched in both places.
    ListView1->viewport()->installEventFilter(this);
    ListView2->viewport()->installEventFilter(this);
    ListView2->installEventFilter(this);
}

// Builds the lists if the tab has not been shown yet, so a caller gets a real view at any time.
QTreeView *EngineTab::catalogueView()
{
    buildLists();
    return ListView1;
}

QTreeView *EngineTab::selectionView()
{
    buildLists();
    return ListView2;
}

void EngineTab::showEvent(QShowEvent *event)
{
    // isVisible() is already true during a show event, so buildLists makes the new lists visible
    // straight away.
    buildLists();
    QWidget::showEvent(event);
}

// Both lists get the same set-up. The view works on the list's proxy, so the row numbers that
// highlightedRows collects are proxy rows.
QTreeView *EngineTab::makeList(const QString &name, EngineList &list)
{
    auto *view = new QTreeView(this);
    view->setObjectName(name);
    view->setModel(list.proxy());
    view->setRootIsDecorated(false);
    // Lets the view reckon with one row height instead of measuring each row.
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own sorting stays off because the click handler below sorts through the list; with both
    // on, one click would start two sorts.
    view->setSortingEnabled(false);
    // Only the name shows; the other fields ride along in hidden columns.
    for (int column = 1; column < list.proxy()->columnCount(); ++column)
        view->setColumnHidden(column, true);
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // Must come after setSortingEnabled(false), which also makes the header unclickable; without
    // it sectionClicked is not emitted.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    // The list is captured by reference, so it has to outlive the header. The indicator is set
    // from the list's own state after the sort, so the arrow shows the order the list settled on.
    connect(header, &QHeaderView::sectionClicked, this, [&list, header](int column) {
        list.sortByColumn(column);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(list.sortColumn(), list.sortOrder());
    });
    view->setMinimumSize(listMinimumSize(*this));
    return view;
}

// Leaves the "<<" button as it is; enableRemoveButtons turns this one on again.
void EngineTab::disableRemoveOne()
{
    cmdRemove[0]->setEnabled(false);
}

QList<int> EngineTab::highlightedRows(QTreeView *view) const
{
    QList<int> rows;
    // Lists not built yet have nothing highlighted.
    if (!view)
        return rows;
    // selectedRows() gives one index for each selected row, where selectedIndexes() would repeat a
    // row for its hidden columns.
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    rows.reserve(selected.size());
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    return rows;
}

// With nothing highlighted, index 0 still passes an empty list on to the selection.
void EngineTab::cmdSelect_Click(int index)
{
    if (index == 0)
        m_core.selection().addHighlighted(highlightedRows(ListView1));
    else
        m_core.selection().selectAllEngines();
}

// The "<" button, a double click in ListView2 and its Delete key all come here with index 0; index
// 1 clears the selection whatever is highlighted.
void EngineTab::cmdRemove_Click(int index)
{
    if (index == 0)
        m_core.selection().removeHighlighted(highlightedRows(ListView2));
    else
        m_core.selection().clearSelection();
}

void EngineTab::cmdFilter_Click()
{
    // From the keyboard the menu opens under the button rather than at a far-off pointer.
    const QPoint cursor = QCursor::pos();
    // A pointer that happens to rest on the button counts as being used there, even when a key
    // pressed it.
    const bool pointerOnButton = cmdFilter->rect().contains(cmdFilter->mapFromGlobal(cursor));
    showPopup(pointerOnButton ? cursor : cmdFilter->mapToGlobal(QPoint(0, cmdFilter->height())));
}

void EngineTab::mnuFilterSelect_Click(int index)
{
    // An empty type leaves the selection untouched.
    const QString type = EngineSelection::typeForMenuIndex(index);
    if (!type.isEmpty())
        m_core.selection().selectEngines(type);
}

void EngineTab::showPopup(const QPoint &globalPos)
{
    // popup() returns at once, unlike exec(); the choice arrives later through the item's
    // triggered signal.
    mnuPopup->popup(globalPos);
}

// Reads both counts anew, so it can serve every signal without knowing which one changed.
void EngineTab::showCounts()
{
    lblTotalEngines->setText(m_core.catalogue().totalEnginesText());
    lblSelectedEngines->setText(m_core.selection().selectedEnginesText());
}

// Only ever turns the buttons on: with no engine selected it returns and leaves their state alone.
// It goes by the number of selected engines, not by what is highlighted.
void EngineTab::enableRemoveButtons()
{
    if (m_core.selection().selectedCount() == 0)
        return;
    cmdRemove[0]->setEnabled(true);
    cmdRemove[1]->setEnabled(true);
}

// Returning true keeps an event from the list; events that fall through to the base class still
// reach it.
bool EngineTab::eventFilter(QObject *watched, QEvent *event)
{
    // Only the lists are watched, once they are built.
    if (!ListView1)
        return QWidget::eventFilter(watched, event);
    if (watched == ListView1->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            showPopup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            // The mouse opens it on release; the menu key opens it at the current row.
            if (menuEvent->reason() == QContextMenuEvent::Keyboard) {
                // Without a current row the rectangle is invalid, and the menu opens at the
                // viewport's top left corner.
                const QRect row = ListView1->visualRect(ListView1->currentIndex());
                showPopup(ListView1->viewport()->mapToGlobal(row.isValid() ? row.bottomLeft()
                                                                           : QPoint()));
            }
            // Swallowed whatever its reason, so the mouse's context menu event does not travel on
            // after the release has opened the menu.
            return true;
        }
    } else if (watched == ListView2->viewport()) {
        // Not consumed, since the list needs the release for its own handling.
        if (event->type() == QEvent::MouseButtonRelease)
            enableRemoveButtons();
    } else if (watched == ListView2) {
        if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            // A held key can deliver repeated releases; skipping those makes one press remove
            // once.
            if (key->key() == Qt::Key_Delete && !key->isAutoRepeat()) {
                cmdRemove_Click(0);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
