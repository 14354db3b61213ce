// The program's start-up through the real windows: its order, the first-run question, the
// messages of missing lists and a bad stored preference, and the error trap.
#include "MainWindowKit.h"

#include "ui/frmSplash.h"
#include "ui/frmUpdateEngines.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QWindow>

#include <stdexcept>

// Runs the program's start-up again and again, each time from a fresh MainWindowKit that holds the
// data directory, the settings and the Startup object. A case first puts the files and settings it
// needs in place, then sets up a BoxLog that records and answers the message boxes, and only then
// calls kit.start(). The result steers the rest: std::nullopt means the program goes on with its
// main window, a number is the status it ends with. Cases on the real message box do without the
// log and answer through whenModalOpens instead.
class tst_Startup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void startsInOrder();
    // Qt Test calls a slot ending in _data before the slot of the same name and then runs that one
    // once per row, so the two names must stay in step.
    void firstRunQuestion_data();
    void firstRunQuestion();
    void firstRunYesKeepsTheUpdateInFront();
    void firstKeystrokesGoToTheTitle();
    void realBoxAnswersFirstRun_data();
    void realBoxAnswersFirstRun();
    void missingLists_data();
    void missingLists();
    void badStoredPreference();
    void splashTimerDuringBox();
    void failureEndsWithStatus();
    void nothingCutOffAtLargerFont_data();
    void nothingCutOffAtLargerFont();
};

void tst_Startup::initTestCase()
{
    // Must come before any case runs: it turns the standard paths to Qt's test locations, so that
    // nothing here lands among the user's own files.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_Startup::startsInOrder()
{
    MainWindowKit kit;
    // The engines make this an ordinary start. Without them the first-run question comes up, as in
    // firstRunQuestion().
    kit.writeEngines(4);
    // A session category the list does not hold stays in its box.
    kit.writeFullSession(QStringLiteral("Zebra Keeping"));
    BoxLog log;
    QCOMPARE(kit.start(), std::nullopt);

    QVERIFY(log.boxes.isEmpty());
    QVERIFY(kit.window()->isVisible());
    QVERIFY(!kit.startup->splash()->isVisible());
    // The load step sets an override cursor (splashTimerDuringBox() sees it); none may be left on
    // Qt's cursor stack once start() returns.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(kit.window()->windowTitle(), QStringLiteral("Quorvane"));

    // The splash: borderless, on top, shown without the focus, its picture's size.
    const frmSplash *splash = kit.startup->splash();
    QCOMPARE(splash->size(), QSize(382, 220));
    QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(splash->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(splash->testAttribute(Qt::WA_ShowWithoutActivating));
    // The main window: fixed at the size its layout asks for, a minimise but no maximise button.
    QCOMPARE(kit.window()->minimumSize(), kit.window()->maximumSize());
    QVERIFY(kit.window()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!kit.window()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    auto *category = kit.find<QComboBox>(QStringLiteral("cboCategory"));
    QCOMPARE(category->currentText(), QStringLiteral("Zebra Keeping"));
    // At least three entries, so that the order check below has neighbours to compare.
    QVERIFY(category->count() > 2);
    // Compares each entry with the one before it, hence the start at 1. Equal neighbours pass, and
    // case is ignored, so "art" may stand before "Business".
    for (int i = 1; i < category->count(); ++i)
        QVERIFY(
            QString::compare(category->itemText(i - 1), category->itemText(i), Qt::CaseInsensitive)
            <= 0);
    auto *country = kit.find<QComboBox>(QStringLiteral("cboCountry"));
    QCOMPARE(country->currentText(), QStringLiteral("Germany"));
    QCOMPARE(country->itemText(0), QStringLiteral("Afghanistan"));
    auto *webType = kit.find<QComboBox>(QStringLiteral("cboWebType"));
    QCOMPARE(webType->currentText(), QStringLiteral("General Interest"));
    QCOMPARE(webType->count(), 4);
    QCOMPARE(webType->itemText(3), QStringLiteral("Adult Only Site"));
    QCOMPARE(kit.find<QLineEdit>(QStringLiteral("txtPassword"))->text(), QStringLiteral("secret"));

    QCOMPARE(kit.find<QTabWidget>(QStringLiteral("SSTab1"))->currentIndex(), 0);
    QVERIFY(!kit.find<QPushButton>(QStringLiteral("Command1_0"))->isEnabled());
    QVERIFY(!kit.find<QPushButton>(QStringLiteral("cmdRemove_0"))->isEnabled());
    QVERIFY(kit.find<QPushButton>(QStringLiteral("cmdRemove_1"))->isEnabled());
    // text() keeps the ampersand that marks the shortcut letter, so it belongs in the expected
    // value.
    QCOMPARE(kit.find<QPushButton>(QStringLiteral("Command1_1"))->text(),
             QStringLiteral("&Next >>"));
    // The preferences reached the main client.
    QCOMPARE(kit.core().inet().RequestTimeout(), 5);
    // With engines present, no update window may have been made, not even a hidden one:
    // findChildren() finds those too.
    QCOMPARE(kit.window()->findChildren<frmUpdateEngines *>().size(), 0);
}

void tst_Startup::firstRunQuestion_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("no ends the program") << QMessageBox::No;
    QTest::newRow("yes starts the update") << QMessageBox::Yes;
}

// Writes no engines, which is what brings up the question, and lets the scripted answer decide: No
// ends with status 0 and no main window, Yes goes on with the update window open.
void tst_Startup::firstRunQuestion()
{
    QFETCH(QMessageBox::StandardButton, answer);
    MainWindowKit kit;
    BoxLog log;
    log.answers = {answer};
    const std::optional<int> status = kit.start();

    // Comes before first(), which must not be called on an empty list; a failed QCOMPARE leaves
    // the function here.
    QCOMPARE(log.boxes.size(), 1);
    const Prompt::Box &box = log.boxes.first();
    QCOMPARE(box.text,
             QStringLiteral(
                 "This is the first time you run the program, you need to download the submission "
                 "data from our web site to make Quorvane works correctly. Please make sure you "
                 "have connected to the internet now and press 'Yes' button. It will take about "
                 "one minute depending on your internet connection.\r\n\r\nDo you want to continue "
                 "now?"));
    QCOMPARE(box.icon, Prompt::Icon::Question);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.title, QStringLiteral("Quorvane"));

    if (answer == QMessageBox::No) {
        // Status 0 is a normal end chosen by the user; a failure inside start-up gives 1, see
        // failureEndsWithStatus().
        QCOMPARE(status, std::optional<int>(0));
        QVERIFY(!kit.window()->isVisible());
        // The program ends here: nothing writes the default session, not even the window going.
        kit.startup.reset();
        QVERIFY(!QFile::exists(kit.data + QStringLiteral("defsess.qvr")));
    } else {
        QCOMPARE(status, std::nullopt);
        QVERIFY(kit.window()->isVisible());
        const auto updates = kit.window()->findChildren<frmUpdateEngines *>();
        QCOMPARE(updates.size(), 1);
        QVERIFY(updates.first()->isVisible());
        // The update window is a child object of the main window and still a top-level window of
        // its own, not a pane inside it.
        QVERIFY(updates.first()->isWindow());
    }
}

// Records the order of the Show events during start(), then checks that the update window is on
// top and active although the main window was shown after it.
void tst_Startup::firstRunYesKeepsTheUpdateInFront()
{
    MainWindowKit kit;
    BoxLog log;
    log.answers = {QMessageBox::Yes};
    // The order in which the two windows come up on the screen.
    QStringList shownOrder;
    // Needs no Q_OBJECT, as it only overrides a virtual function and has no signals or slots.
    struct ShowWatch : QObject {
        QStringList *order;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // Installed on the application, the filter sees the events of all objects.
            // isWidgetType() has to come first, since it makes the static_cast valid; isWindow()
            // then drops the Show events of buttons, boxes and other inner widgets.
            if (event->type() == QEvent::Show && watched->isWidgetType()
                && static_cast<QWidget *>(watched)->isWindow())
                order->append(watched->objectName());
            // Returning true would swallow the event, and the windows under test would not get it.
            return false;
        }
    } watch;
    watch.order = &shownOrder;
    qApp->installEventFilter(&watch);
    QCOMPARE(kit.start(), std::nullopt);
    qApp->removeEventFilter(&watch);

    frmMain *main = kit.window();
    auto *update = main->findChild<frmUpdateEngines *>();
    QVERIFY(update);
    QVERIFY(main->isVisible());
    QVERIFY(update->isVisible());
    // The main window comes up last, yet the update window stands on it: the window system
    // keeps a transient window above its owner.
    QCOMPARE(shownOrder.last(), QStringLiteral("frmMain"));
    // A widget has a window handle only once its native window exists, so this guards the call on
    // the next line.
    QVERIFY(update->windowHandle());
    QCOMPARE(update->windowHandle()->transientParent(), main->windowHandle());
    // It is the active window, its button has the focus; the main window keeps its own for later.
    QTRY_COMPARE(QApplication::activeWindow(), update);
    // Checked after the wait for activation, because the application has no focus widget while
    // none of its windows is active.
    QCOMPARE(QApplication::focusWidget(),
             update->findChild<QPushButton *>(QStringLiteral("Command1")));
    // QWidget::focusWidget() is the child that gets the focus when its window becomes active,
    // unlike the application-wide one above. So the title box is ready once the user returns to
    // the main window.
    QCOMPARE(main->focusWidget(), kit.find<QLineEdit>(QStringLiteral("txtTitle")));
}

void tst_Startup::firstKeystrokesGoToTheTitle()
{
    MainWindowKit kit;
    kit.writeEngines(2);
    BoxLog log;
    QCOMPARE(kit.start(), std::nullopt);
    auto *title = kit.find<QLineEdit>(QStringLiteral("txtTitle"));
    // Activation comes from the window system some time after show(), so it is waited for rather
    // than compared at once.
    QTRY_COMPARE(QApplication::activeWindow(), kit.window());
    QCOMPARE(QApplication::focusWidget(), title);
    // The keys go to whichever widget has the focus, not to the title box by name, as a user's
    // typing would.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("My site"));
    QCOMPARE(title->text(), QStringLiteral("My site"));
}

void tst_Startup::realBoxAnswersFirstRun_data()
{
    // "click No", "Escape" and "Return" have branches of their own in the test; of any other value
    // only the first character is typed. A new row for another named key therefore needs its own
    // branch.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("click No") << QStringLiteral("click No") << false;
    QTest::newRow("key N") << QStringLiteral("N") << false;
    QTest::newRow("key Escape") << QStringLiteral("Escape") << false;
    QTest::newRow("key Y") << QStringLiteral("Y") << true;
    // Return goes on with the start, so Yes has to be the box's default button, while Escape above
    // counts as No.
    QTest::newRow("key Return") << QStringLiteral("Return") << true;
}

void tst_Startup::realBoxAnswersFirstRun()
{
    QFETCH(QString, how);
    QFETCH(bool, goesOn);
    MainWindowKit kit;
    QString seen;
    // Has to be arranged before start(), which does not return until the box is answered. "seen"
    // is taken by reference and filled during that call.
    whenModalOpens([&seen, how](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            // Some other modal window is closed so that start() is not left waiting on it; "seen"
            // then stays empty and the text check fails.
            modal->close();
            return;
        }
        // Read before the answer is given, because the answer closes the box.
        seen = box->text();
        if (how == QStringLiteral("click No"))
            box->button(QMessageBox::No)->click();
        else if (how == QStringLiteral("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (how == QStringLiteral("Return"))
            QTest::keyClick(box, Qt::Key_Return);
        else
            QTest::keyClick(box, how.at(0).toLatin1());
    });
    const std::optional<int> status = kit.start();
    QVERIFY(seen.startsWith(QStringLiteral("This is the first time you run the program")));
    QCOMPARE(status == std::nullopt, goesOn);
    QCOMPARE(kit.window()->isVisible(), goesOn);
}

void tst_Startup::missingLists_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("messages");
    const QString category = QStringLiteral("The category file is missing !");
    const QString country = QStringLiteral("The country file is missing !");
    QTest::newRow("category") << QStringList {QStringLiteral("category.qvr")}
                              << QStringList {category};
    QTest::newRow("country") << QStringList {QStringLiteral("coundata.qvr")}
                             << QStringList {country};
    // The files are removed country first, yet the category message is expected first: the order
    // comes from the load step, not from the order of removal.
    QTest::newRow("both, in order")
        << QStringList {QStringLiteral("coundata.qvr"), QStringLiteral("category.qvr")}
        << QStringList {category, country};
}

void tst_Startup::missingLists()
{
    QFETCH(QStringList, missing);
    QFETCH(QStringList, messages);
    MainWindowKit kit;
    kit.writeEngines(4);
    for (const QString &name : missing)
        QVERIFY(QFile::remove(kit.data + name));
    BoxLog log;
    QCOMPARE(kit.start(), std::nullopt);
    // Compares the whole list, so an extra box fails the case as well as a missing or misplaced
    // one.
    QCOMPARE(log.texts(), messages);
    for (const Prompt::Box &box : log.boxes)
        QCOMPARE(box.icon, Prompt::Icon::Critical);
    // Start-up went on.
    QVERIFY(kit.window()->isVisible());
    // The web types are still filled in when both list files are gone.
    QCOMPARE(kit.find<QComboBox>(QStringLiteral("cboWebType"))->count(), 4);
}

void tst_Startup::badStoredPreference()
{
    MainWindowKit kit;
    kit.writeEngines(4);
    // A good value that is read before the bad one: AccessType ends as 1, while "soon" is no
    // number and leaves TimeOut at 0. The failure costs one message, not the start.
    kit.settings->setValue(QStringLiteral("Preference/AccessType"), QStringLiteral("1"));
    kit.settings->setValue(QStringLiteral("Preference/TimeOut"), QStringLiteral("soon"));
    BoxLog log;
    QCOMPARE(kit.start(), std::nullopt);
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes.first().icon, Prompt::Icon::Exclamation);
    QVERIFY(!log.boxes.first().text.isEmpty());
    QVERIFY(kit.window()->isVisible());
    // What was read before the bad value holds.
    QCOMPARE(kit.core().preferences().AccessType, 1);
    QCOMPARE(kit.core().preferences().TimeOut, 0);
}

void tst_Startup::splashTimerDuringBox()
{
    // The splash's tick while the load step's box is open closes it; the load step's own close
    // later changes nothing.
    MainWindowKit kit;
    kit.writeEngines(4);
    // The missing list is what makes a box open in the middle of the load step, while the splash
    // is still up.
    QVERIFY(QFile::remove(kit.data + QStringLiteral("category.qvr")));
    BoxLog log;
    bool splashUpDuringBox = false;
    log.onBox = [&](const Prompt::Box &) {
        frmSplash *splash = kit.startup->splash();
        // Kept in a variable and checked after start(), since a failing QVERIFY inside the lambda
        // would only leave the lambda, not the test.
        splashUpDuringBox = splash->isVisible() && QApplication::overrideCursor() != nullptr;
        // Calls the timer's handler directly, so the tick falls exactly within the box and does
        // not depend on timing.
        splash->Timer1_Timer();
    };
    QCOMPARE(kit.start(), std::nullopt);
    QVERIFY(splashUpDuringBox);
    QVERIFY(!kit.startup->splash()->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(kit.window()->isVisible());
}

void tst_Startup::failureEndsWithStatus()
{
    MainWindowKit kit;
    kit.writeEngines(4);
    QVERIFY(QFile::remove(kit.data + QStringLiteral("category.qvr")));
    BoxLog log;
    // The first box of the load step fails inside start-up.
    log.onBox = [&log](const Prompt::Box &) {
        // Throws for the first box only. The error trap reports through a box too, which comes
        // back here as the second; throwing again would hit the trap's own message.
        if (log.boxes.size() == 1)
            throw std::runtime_error("disk on fire");
    };
    QCOMPARE(kit.start(), std::optional<int>(1));
    // The exception's what() text is the message the user gets, in the last box.
    QCOMPARE(log.texts().last(), QStringLiteral("disk on fire"));
    QCOMPARE(log.boxes.last().icon, Prompt::Icon::Exclamation);
    QCOMPARE(log.boxes.last().title, QStringLiteral("Quorvane"));
    QVERIFY(!kit.window()->isVisible());
    QVERIFY(!kit.startup->splash()->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void tst_Startup::nothingCutOffAtLargerFont_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("9 pt") << 9;
    QTest::newRow("16 pt") << 16;
}

void tst_Startup::nothingCutOffAtLargerFont()
{
    QFETCH(int, points);
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPointSize(points);
    // Set before the kit is made, so that the windows are built and laid out with this font. It
    // holds for the whole application, which is why the old one is put back at the end.
    QApplication::setFont(font);
    MainWindowKit kit;
    kit.writeEngines(4);
    BoxLog log;
    QCOMPARE(kit.start(), std::nullopt);
    // Every caption on either tab gets at least the room its text asks for.
    for (int tab = 0; tab < 2; ++tab) {
        // Widgets on the tab that is not selected are not visible and would be skipped below, so
        // each tab is brought forward in turn.
        kit.find<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(tab);
        for (QWidget *widget : kit.window()->findChildren<QWidget *>()) {
            if (!widget->isVisible()
                || !(qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget)))
                continue;
            // sizeHint() follows the current font. A caption that asks for 120 pixels in width and
            // gets 110 fails, and the message gives the widget's object name.
            QVERIFY2(widget->width() >= widget->sizeHint().width()
                         && widget->height() >= widget->sizeHint().height(),
                     qPrintable(widget->objectName() + QStringLiteral(" is cut off")));
        }
    }
    QApplication::setFont(before);
}

// Makes the QApplication that widgets need and runs the slots. The include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_Startup)
#include "tst_Startup.moc"
