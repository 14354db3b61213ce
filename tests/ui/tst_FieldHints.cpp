// The hint line of the main window: what a mouse move over each part of the window leaves in
// the first panel of the status bar.
#include "MainWindowKit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

namespace {

// Used both as the hint set first and as the one expected to remain; it has to equal the txtTitle
// row in hintOfEachControl_data.
const QString kTitleHint = QStringLiteral("Title of your web site");

} // namespace

// Each test starts on the first page of a new window with an empty hint. It sends mouse moves
// straight to widgets and reads the panel afterwards; target() turns the names in the data tables
// into the widget that would really lie under the pointer.
class tst_FieldHints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void hintOfEachControl_data();
    void hintOfEachControl();
    void afterTheTitle_data();
    void afterTheTitle();
    void stepButtonFollowsTheWizard();
    void engineTabLeavesTheHint();
    void windowKeepsItsSize();

private:
    QString hint() const
    {
        return m_kit->find<QLabel>(QStringLiteral("StatusBar1_Panel1"))->text();
    }
    QWidget *target(const QString &name) const;
    // A move with no button held, handed to the widget under the pointer as the window system
    // would: it reaches the widget's parents only when the widget passes it on.
    static void moveOver(QWidget *widget, QPoint at = QPoint(3, 3))
    {
        // The event carries the point in both widget and screen coordinates. sendEvent returns
        // only after it has been handled, so the hint can be read on the next line without
        // waiting.
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    std::unique_ptr<MainWindowKit> m_kit;
    std::unique_ptr<BoxLog> m_log;
};

void tst_FieldHints::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_FieldHints::init()
{
    m_kit = std::make_unique<MainWindowKit>();
    m_log = std::make_unique<BoxLog>();
    QCOMPARE(m_kit->startWithFullSession(4), std::nullopt);
    // An empty panel at the start shows that a hint found later came from a move made by the test.
    QCOMPARE(hint(), QString());
}

void tst_FieldHints::cleanup()
{
    m_kit.reset();
    m_log.reset();
}

// Finds the widget that receives the pointer for a name from the tables, which is not always the
// one that bears the name.
QWidget *tst_FieldHints::target(const QString &name) const
{
    // "tab strip" and "window" are words of the tables, not object names, so they are dealt with
    // before the lookup by name.
    if (name == QStringLiteral("tab strip"))
        return m_kit->find<QTabWidget>(QStringLiteral("SSTab1"))->tabBar();
    if (name == QStringLiteral("window"))
        return m_kit->window();
    QWidget *widget = m_kit->find<QWidget>(name);
    // A text area's viewport covers it and gets the mouse moves.
    if (auto *area = qobject_cast<QPlainTextEdit *>(widget))
        return area->viewport();
    // In an editable box the line edit lies on top. For a box that is not editable lineEdit() is
    // null, which moveOver cannot take, so the boxes named in the tables must be editable.
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return box->lineEdit();
    return widget;
}

void tst_FieldHints::hintOfEachControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    // Pairs of object name and exact hint. The name also serves as the title of the test row, so
    // it must not occur twice, and both texts are plain ASCII, which fromLatin1 keeps unchanged.
    const char *table[][2] = {
        {"txtTitle", "Title of your web site"},
        {"txtURL", "The URL address you want to submit."},
        {"txtKeyword", "Enter 4 to 10 'keywords' separated by comma you would like to be indexed."},
        {"txtYourName", "Your full name."},
        {"txtEmail", "Your contact email address"},
        {"txtCompany", "Your company name, or your own name if it is personal site."},
        {"txtAddress", "Your contact postal address"},
        {"txtCity", "City"},
        {"txtPostcode", "Your postcode"},
        {"txtState", "State"},
        {"txtPhone", "Your phone number"},
        {"txtFax", "Your fax number"},
        {"txtDescription",
         "A short description of your Web site. Please keep to 25 words or 200 characters."},
        {"txtPassword",
         "Your IndexNow key (8 to 128 letters, digits and dashes), or a password "
         "for some engines."},
        {"Command1_0", "Start submitting, please wait ......"},
        {"Command1_1", "Go to engines selection section"},
        {"Command1_2", "Exit Quorvane"},
    };
    for (const auto &row : table)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void tst_FieldHints::hintOfEachControl()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    moveOver(target(control));
    QCOMPARE(hint(), text);
    // Every move sets it again.
    m_kit->find<QLabel>(QStringLiteral("StatusBar1_Panel1"))->clear();
    // The label was emptied behind the window's back, so the text can only return if this move
    // writes it again. Code that skipped a move over the same control as "no change" would leave
    // it empty.
    moveOver(target(control), QPoint(4, 4));
    QCOMPARE(hint(), text);
}

void tst_FieldHints::afterTheTitle_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("left");
    QTest::newRow("its label clears") << QStringLiteral("Label1_0") << QString();
    QTest::newRow("another label clears") << QStringLiteral("Label1_16") << QString();
    QTest::newRow("the frame clears") << QStringLiteral("Frame1") << QString();
    QTest::newRow("the window clears") << QStringLiteral("window") << QString();
    QTest::newRow("the window behind the buttons clears")
        << QStringLiteral("frmMainBackground") << QString();
    // For the boxes and the tab strip the move must also not travel on to a parent that clears the
    // hint.
    QTest::newRow("category box leaves it") << QStringLiteral("cboCategory") << kTitleHint;
    QTest::newRow("country box leaves it") << QStringLiteral("cboCountry") << kTitleHint;
    QTest::newRow("web type box leaves it") << QStringLiteral("cboWebType") << kTitleHint;
    QTest::newRow("tab strip leaves it") << QStringLiteral("tab strip") << kTitleHint;
}

void tst_FieldHints::afterTheTitle()
{
    QFETCH(QString, part);
    QFETCH(QString, left);
    // A hint has to be there first, otherwise the rows that expect an empty panel would pass
    // without anything being cleared.
    moveOver(target(QStringLiteral("txtTitle")));
    QCOMPARE(hint(), kTitleHint);
    moveOver(target(part));
    QCOMPARE(hint(), left);
}

void tst_FieldHints::stepButtonFollowsTheWizard()
{
    // One button serves both directions, so its hint has to change with the page. The hint is read
    // after a fresh move each time, since the click alone is not expected to update it.
    auto *step = m_kit->find<QPushButton>(QStringLiteral("Command1_1"));
    step->click();
    QCOMPARE(step->text(), QStringLiteral("<< &Back"));
    moveOver(step);
    QCOMPARE(hint(), QStringLiteral("Back to web site information section"));
    step->click();
    moveOver(step);
    QCOMPARE(hint(), QStringLiteral("Go to engines selection section"));
}

void tst_FieldHints::engineTabLeavesTheHint()
{
    m_kit->find<QPushButton>(QStringLiteral("Command1_1"))->click();
    // Puts a known text in the panel that belongs to no widget on the engine tab.
    moveOver(m_kit->find<QPushButton>(QStringLiteral("Command1_2")));
    // On the first page frames and labels clear the hint; here the frame, a button and a label
    // must all leave it alone.
    for (const char *name : {"Frame2", "cmdSelect_0", "cmdFilter", "lblTotalEngines"}) {
        moveOver(m_kit->find<QWidget>(QString::fromLatin1(name)));
        QCOMPARE(hint(), QStringLiteral("Exit Quorvane"));
    }
    // The viewport is taken here because target() does not look inside tree views.
    moveOver(m_kit->find<QTreeView>(QStringLiteral("ListView1"))->viewport());
    QCOMPARE(hint(), QStringLiteral("Exit Quorvane"));
}

void tst_FieldHints::windowKeepsItsSize()
{
    // The window is of fixed size: neither the longest hint nor the other tab may change it.
    QWidget *window = m_kit->window();
    // The size is only worth recording once the window system has shown the window.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QSize size = window->size();
    moveOver(target(QStringLiteral("txtDescription")));
    // A changed label asks for a new layout through a posted event. Without handling it here the
    // size would be compared before the layout had a chance to change it.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window->size(), size);
    // 400 wide letters, far more than the hints in the table, so the panel's text cannot fit the
    // window.
    m_kit->find<QLabel>(QStringLiteral("StatusBar1_Panel1"))->setText(QString(400, u'W'));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window->size(), size);
    // The other page is shown for the first time here, which also builds its lists.
    m_kit->find<QPushButton>(QStringLiteral("Command1_1"))->click();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window->size(), size);
}

QTEST_MAIN(tst_FieldHints)
#include "tst_FieldHints.moc"
