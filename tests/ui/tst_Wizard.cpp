// The main window's wizard step between its two tabs, from the button and from the tab strip.
#include "MainWindowKit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The caption of the step button tells which way the next step goes, so the tests read the
// wizard's state from it.
const QString kNext = QStringLiteral("&Next >>");
const QString kBack = QStringLiteral("<< &Back");
const QString kComplete = QStringLiteral("Please complete all the fields for correct submission.");

} // namespace

// Each test starts with twelve engines and every field filled, and changes only what it is about.
// The engine count is the proof of a load: the file is rewritten with another number, and the
// total shows whether it was read again.
class tst_Wizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void emptyFieldStopsForward_data();
    void emptyFieldStopsForward();
    void forwardBackForwardLoadsOnce();
    void changedTextReloads_data();
    void changedTextReloads();
    void failedLoadThenSameTexts();
    void tabStripIsTheStep();
    void tabStripWithEmptyField();

private:
    QPushButton *step() const { return m_kit->find<QPushButton>(QStringLiteral("Command1_1")); }
    QPushButton *start() const { return m_kit->find<QPushButton>(QStringLiteral("Command1_0")); }
    QTabWidget *tabs() const { return m_kit->find<QTabWidget>(QStringLiteral("SSTab1")); }
    QString total() const { return m_kit->find<QLabel>(QStringLiteral("lblTotalEngines"))->text(); }
    // A mouse click in the middle of the tab, so that the switch goes through the tab bar as the
    // user's does and not through setCurrentIndex().
    void clickTab(int index)
    {
        QTabBar *bar = tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    void setField(const QString &name, const QString &text);

    std::unique_ptr<MainWindowKit> m_kit;
    std::unique_ptr<BoxLog> m_log;
};

void tst_Wizard::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_Wizard::init()
{
    m_kit = std::make_unique<MainWindowKit>();
    // Made before the program starts, so that a box raised during the start is seen by the check
    // below.
    m_log = std::make_unique<BoxLog>();
    QCOMPARE(m_kit->startWithFullSession(12), std::nullopt);
    QVERIFY(m_log->boxes.isEmpty());
}

void tst_Wizard::cleanup()
{
    m_kit.reset();
    m_log.reset();
}

// Handles the three kinds of field the profile has. A combo box is set through setEditText(), so
// the text need not be one of its entries and can be empty.
void tst_Wizard::setField(const QString &name, const QString &text)
{
    QWidget *field = m_kit->find<QWidget>(name);
    QVERIFY(field);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->setText(text);
    else if (auto *box = qobject_cast<QComboBox *>(field))
        box->setEditText(text);
    else if (auto *area = qobject_cast<QPlainTextEdit *>(field))
        area->setPlainText(text);
}

// Each row empties one field and leaves the others filled. The last row shows that the check does
// not trim: one space is enough.
void tst_Wizard::emptyFieldStopsForward_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("moves");
    for (const char *name :
         {"txtTitle", "txtURL", "txtKeyword", "cboCategory", "txtYourName", "txtEmail",
          "txtCompany", "txtAddress", "txtCity", "txtPostcode", "txtState", "cboCountry",
          "txtPhone", "txtFax", "txtDescription", "cboWebType", "txtPassword"})
        QTest::newRow(name) << QString::fromLatin1(name) << QString() << false;
    QTest::newRow("a single space is filled")
        << QStringLiteral("txtFax") << QStringLiteral(" ") << true;
}

void tst_Wizard::emptyFieldStopsForward()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, moves);
    setField(field, text);
    step()->click();
    if (!moves) {
        QCOMPARE(m_log->texts(), QStringList {kComplete});
        QCOMPARE(m_log->boxes.first().icon, Prompt::Icon::Exclamation);
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(step()->text(), kNext);
        QVERIFY(!start()->isEnabled());
        // No engines in the catalogue: the fields are checked before the engine file is read.
        QCOMPARE(m_kit->core().catalogue().list().count(), 0);
    } else {
        QVERIFY(m_log->boxes.isEmpty());
        QCOMPARE(tabs()->currentIndex(), 1);
        QCOMPARE(total(), QStringLiteral("12"));
    }
}

void tst_Wizard::forwardBackForwardLoadsOnce()
{
    step()->click();
    QCOMPARE(tabs()->currentIndex(), 1);
    QCOMPARE(step()->text(), kBack);
    QVERIFY(start()->isEnabled());
    QCOMPARE(total(), QStringLiteral("12"));
    // A selection that a new load could lose: it must still count 2 after going back and forward.
    m_kit->core().selection().addHighlighted({0, 1});

    step()->click();
    QCOMPARE(tabs()->currentIndex(), 0);
    QCOMPARE(step()->text(), kNext);
    QVERIFY(!start()->isEnabled());

    // A load now would show three engines.
    m_kit->writeEngines(3);
    step()->click();
    QCOMPARE(tabs()->currentIndex(), 1);
    QCOMPARE(total(), QStringLiteral("12"));
    QCOMPARE(m_kit->core().catalogue().list().count(), 12);
    QCOMPARE(m_kit->core().selection().selectedCount(), 2);
    QVERIFY(m_log->boxes.isEmpty());
}

// Web type and category bring a new load, the title does not. A change of letter case alone is
// enough, so the texts are compared exactly.
void tst_Wizard::changedTextReloads_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("web type") << QStringLiteral("cboWebType") << QStringLiteral("Adult Only Site")
                              << true;
    QTest::newRow("category") << QStringLiteral("cboCategory") << QStringLiteral("Arts") << true;
    QTest::newRow("category letter case")
        << QStringLiteral("cboCategory") << QStringLiteral("business") << true;
    QTest::newRow("another field")
        << QStringLiteral("txtTitle") << QStringLiteral("Other Title") << false;
}

void tst_Wizard::changedTextReloads()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, reloads);
    // Forward and back, so that twelve engines are loaded for the present texts. The file is then
    // cut to three: the last step shows 3 if it loads again and 12 if it does not.
    step()->click();
    step()->click();
    m_kit->writeEngines(3);
    setField(field, text);
    step()->click();
    QCOMPARE(tabs()->currentIndex(), 1);
    QCOMPARE(total(), reloads ? QStringLiteral("3") : QStringLiteral("12"));
}

// A load that fails still counts as done for its texts. The first step stops with a message; the
// second goes forward without reading the file.
void tst_Wizard::failedLoadThenSameTexts()
{
    m_kit->writeFile(QStringLiteral("engqvr.dat"), QByteArray());
    step()->click();
    QCOMPARE(m_log->texts(), QStringList {QStringLiteral("Error occur when loading engine data.")});
    QCOMPARE(m_log->boxes.first().icon, Prompt::Icon::Exclamation);
    QCOMPARE(tabs()->currentIndex(), 0);
    QCOMPARE(step()->text(), kNext);

    // The same texts make no new load, even with a good file back: the tab shows what is there.
    m_kit->writeEngines(5);
    step()->click();
    // Still the one box from the first step.
    QCOMPARE(m_log->boxes.size(), 1);
    QCOMPARE(tabs()->currentIndex(), 1);
    QCOMPARE(step()->text(), kBack);
    QCOMPARE(m_kit->core().catalogue().list().count(), 0);
}

// Changing the tab by hand has to do what the button does: load the engines, turn the caption
// round and switch Start on or off.
void tst_Wizard::tabStripIsTheStep()
{
    clickTab(1);
    QCOMPARE(tabs()->currentIndex(), 1);
    QCOMPARE(step()->text(), kBack);
    QVERIFY(start()->isEnabled());
    QCOMPARE(total(), QStringLiteral("12"));

    clickTab(0);
    QCOMPARE(tabs()->currentIndex(), 0);
    QCOMPARE(step()->text(), kNext);
    QVERIFY(!start()->isEnabled());

    // From the keyboard as well.
    tabs()->setFocus();
    // Ctrl+Tab is the tab widget's own key for the next tab.
    QTest::keyClick(tabs(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs()->currentIndex(), 1);
    QCOMPARE(step()->text(), kBack);
    QVERIFY(m_log->boxes.isEmpty());
}

// The tab has already changed when the fields are checked, so unlike the button this way ends on
// the second tab. The caption and the disabled Start show that the step itself was not taken.
void tst_Wizard::tabStripWithEmptyField()
{
    setField(QStringLiteral("txtEmail"), QString());
    clickTab(1);
    QCOMPARE(m_log->texts(), QStringList {kComplete});
    // The user's switch stays; the step did nothing else.
    QCOMPARE(tabs()->currentIndex(), 1);
    QCOMPARE(step()->text(), kNext);
    QVERIFY(!start()->isEnabled());
    QCOMPARE(m_kit->core().catalogue().list().count(), 0);
}

QTEST_MAIN(tst_Wizard)
#include "tst_Wizard.moc"
