// The engine tab of the main window: moving engines between the catalogue and the selection
// list with the buttons, the type menu, double clicks and keys, sorting, and the counts.
#include "MainWindowKit.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>

// Each test gets a window of its own: init builds the kit with 12 engines and steps to the engine
// tab, and cleanup fails the test if a message box came up, then destroys kit and log. The tests
// act on widgets found by object name and read the outcome from the list models and the labels, so
// the object names are part of what they depend on.
class tst_EngineTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void listsShowNamesOnly();
    void tabOrderFollowsTheLayout();
    void addHighlighted();
    void addAllReplaces();
    void typeMenuAdds_data();
    void typeMenuAdds();
    void popupOpens_data();
    void popupOpens();
    void doubleClicks();
    void removeHighlighted();
    void deleteKey();
    void emptySelectionKeepsRemoveButtons();
    void removeButtonsFollowTheSelectionList();
    void sortTwiceByOneColumn();

private:
    // 1 is ListView1, the catalogue; 2 is ListView2, the selection list. Looked up on each call,
    // so no pointer outlives the kit it came from.
    QTreeView *list(int n) const
    {
        return m_kit->find<QTreeView>(QStringLiteral("ListView%1").arg(n));
    }
    QPushButton *button(const QString &name) const { return m_kit->find<QPushButton>(name); }
    QString label(const QString &name) const { return m_kit->find<QLabel>(name)->text(); }
    QStringList names(int n) const;
    void highlight(int n, const QList<int> &rows);
    // As the window system delivers it: a click, then the second press as a double click.
    static void doubleClick(QTreeView *view, QPoint at)
    {
        // Both events go to the viewport, the part of a view that takes the mouse, so "at" is in
        // viewport coordinates, the same as visualRect gives.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    std::unique_ptr<MainWindowKit> m_kit;
    std::unique_ptr<BoxLog> m_log;
};

void tst_EngineTab::initTestCase()
{
    // Moves the QStandardPaths locations to test directories, so a run stays out of the user's own
    // files there. It has to happen before the first window is built.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_EngineTab::init()
{
    m_kit = std::make_unique<MainWindowKit>();
    // The log must exist before the start below, so that a box raised while starting is counted in
    // cleanup too.
    m_log = std::make_unique<BoxLog>();
    // The session of 12 gives rows 0 to 11 named "Engine 00" to "Engine 11" in that order, so in
    // the tests a row number and an engine name match until a list is sorted or changed.
    QCOMPARE(m_kit->startWithFullSession(12), std::nullopt);
    // Leaves the first page for the engine tab. The lists are built when that tab is first shown,
    // so list() depends on this click.
    button(QStringLiteral("Command1_1"))->click();
    QCOMPARE(label(QStringLiteral("lblTotalEngines")), QStringLiteral("12"));
    QCOMPARE(label(QStringLiteral("lblSelectedEngines")), QStringLiteral("0"));
}

void tst_EngineTab::cleanup()
{
    // None of these tests expects a message box, so one that appeared fails the test here, while
    // the log can still be read.
    QVERIFY(m_log->boxes.isEmpty());
    // The kit goes first, so the log is still there while the window is being destroyed.
    m_kit.reset();
    m_log.reset();
}

// Reads column 0 of the model the view itself uses, from the top row down, so the result is in the
// order shown, after a sort as well.
QStringList tst_EngineTab::names(int n) const
{
    QStringList out;
    const QAbstractItemModel *model = list(n)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        out.append(model->index(row, 0).data().toString());
    return out;
}

// Sets the highlight through the selection model, without mouse or keys. The current row does not
// move, which matters where a button reacts to the current row: those tests send a real click or
// key as well.
void tst_EngineTab::highlight(int n, const QList<int> &rows)
{
    QItemSelectionModel *selection = list(n)->selectionModel();
    // Clearing first makes "rows" the whole highlight; an empty list leaves nothing highlighted.
    selection->clearSelection();
    for (int row : rows)
        selection->select(list(n)->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void tst_EngineTab::listsShowNamesOnly()
{
    for (int n : {1, 2}) {
        QTreeView *view = list(n);
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(view->model()->columnCount(), 8);
        // The model carries eight columns in both lists, but only column 0, the name, may be seen;
        // 1 to 7 stay in the model and are hidden in the view.
        for (int column = 1; column < 8; ++column)
            QVERIFY(view->isColumnHidden(column));
    }
    QCOMPARE(list(1)->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("All Engines"));
    QCOMPARE(list(2)->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Selected Engines"));
}

void tst_EngineTab::tabOrderFollowsTheLayout()
{
    // The lists, built when the tab was first shown, take their turns on either side of the
    // buttons.
    const QStringList expected = {QStringLiteral("ListView1"),   QStringLiteral("cmdSelect_0"),
                                  QStringLiteral("cmdSelect_1"), QStringLiteral("cmdRemove_0"),
                                  QStringLiteral("cmdRemove_1"), QStringLiteral("cmdFilter"),
                                  QStringLiteral("cmdPages"),    QStringLiteral("ListView2")};
    QWidget *tab = m_kit->find<QWidget>(QStringLiteral("Frame2"));
    QStringList order;
    // Follows the focus chain from the catalogue until as many widgets are collected as expected.
    for (QWidget *w = list(1); order.size() < expected.size(); w = w->nextInFocusChain()) {
        // The chain runs through the whole window, so only widgets inside the tab that take Tab
        // focus and are not hidden count. Being disabled does not exclude a widget: "<" is still
        // off at this point and must have its place.
        if (tab->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(tab))
            order.append(w->objectName());
        // The chain is a ring. Coming back to the first list fails the test, where a missing
        // widget would otherwise keep the loop going forever.
        QVERIFY(w->nextInFocusChain() != list(1));
    }
    QCOMPARE(order, expected);
}

void tst_EngineTab::addHighlighted()
{
    highlight(1, {5});
    button(QStringLiteral("cmdSelect_0"))->click();
    // Rows already selected are passed over; the others come in catalogue order.
    highlight(1, {7, 1, 5});
    button(QStringLiteral("cmdSelect_0"))->click();
    // Engine 05 keeps its first place and is not added twice. Rows 7 and 1 were highlighted in
    // that order but arrive as 01, 07, because the catalogue is walked from the top.
    QCOMPARE(names(2),
             (QStringList {QStringLiteral("Engine 05"), QStringLiteral("Engine 01"),
                           QStringLiteral("Engine 07")}));
    QCOMPARE(label(QStringLiteral("lblSelectedEngines")), QStringLiteral("3"));
    QVERIFY(button(QStringLiteral("Command1_0"))->isEnabled());

    // Nothing highlighted: nothing changes, the count and the start button are set again.
    highlight(1, {});
    button(QStringLiteral("cmdSelect_0"))->click();
    QCOMPARE(names(2).size(), 3);
    QCOMPARE(label(QStringLiteral("lblSelectedEngines")), QStringLiteral("3"));
}

void tst_EngineTab::addAllReplaces()
{
    // One engine is selected beforehand, so that adding all has something to replace.
    highlight(1, {3});
    button(QStringLiteral("cmdSelect_0"))->click();
    button(QStringLiteral("cmdSelect_1"))->click();
    // Equal lists mean 12 rows in catalogue order. Had the button appended to what was there,
    // Engine 03 would come first or appear twice.
    QCOMPARE(names(2), names(1));
    QCOMPARE(label(QStringLiteral("lblSelectedEngines")), QStringLiteral("12"));
    QVERIFY(button(QStringLiteral("Command1_0"))->isEnabled());
}

void tst_EngineTab::typeMenuAdds_data()
{
    // "item" is the number at the end of the action's name, and "added" lists the engines of that
    // type in catalogue order.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("added");
    // The types of the test engines repeat every four: item 0 picks 00, 04 and 08, item 1 picks
    // 01, 05 and 09, and so on.
    QTest::newRow("spider engines") << 0 << QStringLiteral("&Spider Engines")
                                    << QStringList {"Engine 00", "Engine 04", "Engine 08"};
    QTest::newRow("directories") << 1 << QStringLiteral("&Directories")
                                 << QStringList {"Engine 01", "Engine 05", "Engine 09"};
    QTest::newRow("news") << 2 << QStringLiteral("&News Directories")
                          << QStringList {"Engine 02", "Engine 06", "Engine 10"};
    // Despite its caption this item adds three engines, not all twelve.
    QTest::newRow("all links are free links only")
        << 3 << QStringLiteral("&All Links") << QStringList {"Engine 03", "Engine 07", "Engine 11"};
}

void tst_EngineTab::typeMenuAdds()
{
    QFETCH(int, item);
    QFETCH(QString, caption);
    QFETCH(QStringList, added);
    // What is there stays; the type's engines come after it.
    highlight(1, {2});
    button(QStringLiteral("cmdSelect_0"))->click();
    // The action is triggered directly, without opening the popup; popupOpens covers the ways to
    // the menu.
    auto *action = m_kit->find<QAction>(QStringLiteral("mnuFilterSelect_%1").arg(item));
    QCOMPARE(action->text(), caption);
    action->trigger();
    // Engine 02 was there first and stays first. It is itself one of the "news" engines, so that
    // row ends with 3 engines (02, 06, 10) and the other rows with 4.
    QStringList expected {QStringLiteral("Engine 02")};
    for (const QString &name : added)
        if (!expected.contains(name))
            expected.append(name);
    QCOMPARE(names(2), expected);
    QCOMPARE(label(QStringLiteral("lblSelectedEngines")), QString::number(expected.size()));
}

void tst_EngineTab::popupOpens_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Filter button") << QStringLiteral("button");
    QTest::newRow("right button up in the catalogue") << QStringLiteral("right");
    QTest::newRow("menu key in the catalogue") << QStringLiteral("key");
}

void tst_EngineTab::popupOpens()
{
    QFETCH(QString, how);
    auto *popup = m_kit->find<QMenu>(QStringLiteral("mnuPopup"));
    QCOMPARE(popup->title(), QStringLiteral("&Popup"));
    QVERIFY(!popup->isVisible());
    if (how == QStringLiteral("button")) {
        QCOMPARE(button(QStringLiteral("cmdFilter"))->text(), QStringLiteral("&Filter"));
        button(QStringLiteral("cmdFilter"))->click();
    } else if (how == QStringLiteral("right")) {
        // Only the release is sent: the menu must open when the right button comes up, with no
        // press needed.
        QTest::mouseRelease(list(1)->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    } else {
        list(1)->setFocus();
        // The menu key arrives as a context menu event with the Keyboard reason, which sets it
        // apart from one caused by the mouse.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                  list(1)->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(list(1)->viewport(), &menuKey);
    }
    // Polled, so a menu that opens a moment later through the event loop passes too.
    QTRY_VERIFY(popup->isVisible());
    popup->close();
}

void tst_EngineTab::doubleClicks()
{
    const QRect row = list(1)->visualRect(list(1)->model()->index(4, 0));
    doubleClick(list(1), row.center());
    // Row 4 is Engine 04, so the double click must add this one engine once, although a plain
    // click came before it.
    QCOMPARE(names(2), QStringList {QStringLiteral("Engine 04")});
    QCOMPARE(label(QStringLiteral("lblSelectedEngines")), QStringLiteral("1"));

    // In the selection list it takes the engine out again.
    const QRect chosen = list(2)->visualRect(list(2)->model()->index(0, 0));
    doubleClick(list(2), chosen.center());
    QCOMPARE(names(2), QStringList());
    QCOMPARE(label(QStringLiteral("lblSelectedEngines")), QStringLiteral("0"));
}

void tst_EngineTab::removeHighlighted()
{
    button(QStringLiteral("cmdSelect_1"))->click();
    highlight(2, {3, 4, 5, 9});
    // A real click moves the current row, which highlight() does not do, but it also replaces the
    // highlight by the row under the pointer. That is why the four rows are highlighted again
    // before "<" is pressed.
    QTest::mouseClick(list(2)->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    highlight(2, {3, 4, 5, 9});
    button(QStringLiteral("cmdRemove_0"))->click();
    // 12 less 4 leaves 8. The rows count as they stood before the removal: taking out row 3 and
    // then whatever had moved up to row 4 would remove Engine 05 in place of Engine 04.
    QCOMPARE(names(2),
             (QStringList {"Engine 00", "Engine 01", "Engine 02", "Engine 06", "Engine 07",
                           "Engine 08", "Engine 10", "Engine 11"}));
    QCOMPARE(label(QStringLiteral("lblSelectedEngines")), QStringLiteral("8"));
}

void tst_EngineTab::deleteKey()
{
    button(QStringLiteral("cmdSelect_1"))->click();
    highlight(1, {0});
    // Delete works in the selection list only; pressed in the catalogue it must leave both lists
    // at 12.
    QTest::keyClick(list(1), Qt::Key_Delete);
    QCOMPARE(names(1).size(), 12);
    QCOMPARE(names(2).size(), 12);

    highlight(2, {0, 1});
    QTest::keyClick(list(2), Qt::Key_Delete);
    QCOMPARE(names(2).size(), 10);
    QCOMPARE(names(2).first(), QStringLiteral("Engine 02"));
    QCOMPARE(label(QStringLiteral("lblSelectedEngines")), QStringLiteral("10"));
}

void tst_EngineTab::emptySelectionKeepsRemoveButtons()
{
    button(QStringLiteral("cmdSelect_1"))->click();
    // Clicking a row switches "<" on, the state that has to outlast the emptying below.
    QTest::mouseClick(list(2)->viewport(), Qt::LeftButton, {},
                      list(2)->visualRect(list(2)->model()->index(0, 0)).center());
    QVERIFY(button(QStringLiteral("cmdRemove_0"))->isEnabled());
    button(QStringLiteral("cmdRemove_1"))->click();
    QCOMPARE(names(2), QStringList());
    QCOMPARE(label(QStringLiteral("lblSelectedEngines")), QStringLiteral("0"));
    // With nothing selected the start button goes off, while both remove buttons stay as they
    // were. Their state follows clicks and row moves in the list, not its count.
    QVERIFY(!button(QStringLiteral("Command1_0"))->isEnabled());
    QVERIFY(button(QStringLiteral("cmdRemove_0"))->isEnabled());
    QVERIFY(button(QStringLiteral("cmdRemove_1"))->isEnabled());
}

void tst_EngineTab::removeButtonsFollowTheSelectionList()
{
    QVERIFY(!button(QStringLiteral("cmdRemove_0"))->isEnabled());
    // A click in an empty selection list leaves "<" off.
    QTest::mouseClick(list(2)->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!button(QStringLiteral("cmdRemove_0"))->isEnabled());

    button(QStringLiteral("cmdSelect_1"))->click();
    // The keyboard's way in: the arrow keys move the current row of the list.
    list(2)->setFocus();
    QTest::keyClick(list(2), Qt::Key_Down);
    QVERIFY(button(QStringLiteral("cmdRemove_0"))->isEnabled());
}

void tst_EngineTab::sortTwiceByOneColumn()
{
    QHeaderView *header = list(1)->header();
    const QStringList loaded = names(1);
    // The section position comes from the header in its viewport's coordinates, so the click lands
    // in the name column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, 5));
    QStringList ascending = loaded;
    // Plain text order equals number order here because the names have two digits. The rows were
    // loaded in that order already, so the first click shows in the sort indicator and the second
    // in the rows themselves.
    std::sort(ascending.begin(), ascending.end());
    QCOMPARE(names(1), ascending);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, 5));
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(names(1), descending);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // ">" walks the rows in the order shown.
    highlight(1, {0, 1});
    button(QStringLiteral("cmdSelect_0"))->click();
    // Rows 0 and 1 now hold Engine 11 and Engine 10, and they are added in that order, not in the
    // order loaded.
    QCOMPARE(names(2), descending.mid(0, 2));
}

QTEST_MAIN(tst_EngineTab)
#include "tst_EngineTab.moc"
