// What a screen reader finds in every window: each control named (its label's text without the
// access key's "&" and the ":"), and the lists described.
#include "MainWindowKit.h"

#include "ui/frmAbout.h"
#include "ui/frmPreference.h"
#include "ui/frmStatus.h"
#include "ui/frmUpdateEngines.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTreeView>

namespace {

// Parts that are only frames or places for others, and scroll bars (named by their direction):
// a screen reader does not stop at them.
bool isFrameOnly(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::LayeredPane:
    case QAccessible::Grouping:
    case QAccessible::Separator:
    case QAccessible::Window:
    case QAccessible::Dialog:
    case QAccessible::ScrollBar:
    case QAccessible::StatusBar:
    case QAccessible::MenuBar:
    case QAccessible::Row:
    case QAccessible::Cell:
    case QAccessible::ColumnHeader:
    case QAccessible::RowHeader:
    case QAccessible::TreeItem:
    case QAccessible::ListItem:
        return true;
    default:
        return false;
    }
}

// Every shown part of the window without a name, as "role objectName".
void unnamed(QAccessibleInterface *node, QStringList &out, int depth = 0)
{
    if (!node || depth > 40 || node->state().invisible)
        return;
    const QAccessible::Role role = node->role();
    QObject *object = node->object();
    // A label's text is what it says: an empty one says nothing.
    const bool emptyText = role == QAccessible::StaticText
        && node->text(QAccessible::Name).isEmpty()
        && !(object && object->property("pixmap").isValid()
             && !object->property("pixmap").value<QPixmap>().isNull());
    // On Linux a combo box's name is its text; a screen reader takes its label's from the
    // label relation.
    const bool labelled = !node->relations(QAccessible::Labelled).isEmpty();
    if (!isFrameOnly(role) && !emptyText && !labelled
        && node->text(QAccessible::Name).trimmed().isEmpty())
        out << QStringLiteral("%1 %2").arg(int(role)).arg(object ? object->objectName()
                                                                 : QString());
    // Rows of the lists are their data, not controls.
    if (role == QAccessible::Tree || role == QAccessible::Table || role == QAccessible::List)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        unnamed(node->child(i), out, depth + 1);
}

QString nameOf(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

QString descriptionOf(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

} // namespace

class tst_Accessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void everyControlNamed_data();
    void everyControlNamed();
    void namesAreTheLabels_data();
    void namesAreTheLabels();
    void listsDescribed();

private:
    std::unique_ptr<MainWindowKit> m_kit;
    std::unique_ptr<BoxLog> m_log;
};

void tst_Accessibility::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QAccessible::setActive(true);
}

void tst_Accessibility::init()
{
    m_kit = std::make_unique<MainWindowKit>();
    m_kit->writeEngines(4);
    m_kit->writeFullSession();
    m_log = std::make_unique<BoxLog>();
    QCOMPARE(m_kit->start(), std::nullopt);
}

void tst_Accessibility::cleanup()
{
    m_kit.reset();
    m_log.reset();
}

void tst_Accessibility::everyControlNamed_data()
{
    QTest::addColumn<QString>("window");
    for (const char *name : {"profile tab", "engine tab", "status run", "status report", "update",
                             "preferences", "about"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_Accessibility::everyControlNamed()
{
    QFETCH(QString, window);
    frmMain *main = m_kit->window();
    std::unique_ptr<QWidget> other;
    QWidget *shown = main;
    if (window == QLatin1String("engine tab")) {
        m_kit->find<QPushButton>(QStringLiteral("Command1_1"))->click();
        QCOMPARE(m_kit->find<QTabWidget>(QStringLiteral("SSTab1"))->currentIndex(), 1);
    } else if (window.startsWith(QLatin1String("status"))) {
        auto *status = new frmStatus(m_kit->core(), main);
        other.reset(status);
        if (window == QLatin1String("status report")) {
            m_kit->core().loadEngines(QStringLiteral("Business"),
                                      QStringLiteral("General Interest"));
            status->show();
            status->startRun(main->profile());
            // The engines refuse at once: the run ends with its report.
            QTRY_VERIFY_WITH_TIMEOUT(
                status->findChild<QWidget *>(QStringLiteral("Frame1_1"))->isVisible(), 20000);
            status->findChild<QPushButton *>(QStringLiteral("cmdReport_1"))->click();
        }
    } else if (window == QLatin1String("update")) {
        other = std::make_unique<frmUpdateEngines>(m_kit->core(), main);
    } else if (window == QLatin1String("preferences")) {
        other = std::make_unique<frmPreference>(m_kit->core(), main);
    } else if (window == QLatin1String("about")) {
        other = std::make_unique<frmAbout>(main);
    }
    if (other) {
        other->show();
        shown = other.get();
    }
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QStringList missing;
    unnamed(QAccessible::queryAccessibleInterface(shown), missing);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

void tst_Accessibility::namesAreTheLabels_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("title") << "txtTitle"
                           << "Site Title";
    QTest::newRow("city") << "txtCity"
                          << "City/Town";
    QTest::newRow("category") << "cboCategory"
                              << "Category";
    QTest::newRow("description") << "txtDescription"
                                 << "Description";
    QTest::newRow("password") << "txtPassword"
                              << "Password";
    QTest::newRow("next") << "Command1_1"
                          << "Next >>";
}

void tst_Accessibility::namesAreTheLabels()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QWidget *widget = m_kit->find<QWidget>(control);
    // A combo box says its text as its name, and its label through the label relation; its
    // text box carries the label's name.
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        widget = combo->lineEdit();
    QCOMPARE(nameOf(widget), name);
}

void tst_Accessibility::listsDescribed()
{
    m_kit->find<QPushButton>(QStringLiteral("Command1_1"))->click();
    for (const char *list : {"ListView1", "ListView2"}) {
        QWidget *view = m_kit->find<QTreeView>(QString::fromLatin1(list));
        QVERIFY(view);
        QVERIFY2(!nameOf(view).isEmpty(), list);
        QVERIFY2(!descriptionOf(view).isEmpty(), list);
    }
    frmStatus status(m_kit->core(), m_kit->window());
    QWidget *rows = status.findChild<QTreeView *>(QStringLiteral("ListView1"));
    QVERIFY(!nameOf(rows).isEmpty());
    QVERIFY(!descriptionOf(rows).isEmpty());
}

QTEST_MAIN(tst_Accessibility)
#include "tst_Accessibility.moc"
