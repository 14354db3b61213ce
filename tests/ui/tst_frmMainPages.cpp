/*
 * Opens the Pages window through the real main window, by menu item and by button, and checks that
 * asking twice still gives one window. It then has a new key made there and follows it back into
 * the main window's field and profile. Each test works on a fresh window and log.
 */
#include "MainWindowKit.h"
#include "ui/frmPages.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

// The main window's doors to the Pages window, and a new key reaching its Password box.
class tst_frmMainPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();
    void opensFrom_data();
    void opensFrom();
    void newKeyFillsThePasswordBox();

private:
    // Null until the Pages window has first been opened. It is looked up as a child of the main
    // window.
    frmPages *pages() const
    {
        return m_kit->window()->findChild<frmPages *>(QStringLiteral("frmPages"));
    }

    std::unique_ptr<MainWindowKit> m_kit;
    std::unique_ptr<BoxLog> m_log;
};

void tst_frmMainPages::init()
{
    m_kit = std::make_unique<MainWindowKit>();
    m_kit->writeEngines(2);
    m_kit->writeFullSession();
    m_log = std::make_unique<BoxLog>();
    QCOMPARE(m_kit->start(), std::nullopt);
}

void tst_frmMainPages::cleanup()
{
    m_kit.reset();
    m_log.reset();
}

void tst_frmMainPages::opensFrom_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("File menu") << true;
    QTest::newRow("engine tab") << false;
}

void tst_frmMainPages::opensFrom()
{
    QFETCH(bool, fromMenu);
    if (fromMenu)
        m_kit->find<QAction>(QStringLiteral("mnuFilePages"))->trigger();
    else
        m_kit->find<QPushButton>(QStringLiteral("cmdPages"))->click();
    QVERIFY(pages());
    QTRY_VERIFY(pages()->isVisible());
    // Asked again, the same window comes up.
    m_kit->find<QAction>(QStringLiteral("mnuFilePages"))->trigger();
    // Counts hidden windows too, so a second one could not go unnoticed.
    QCOMPARE(m_kit->window()->findChildren<frmPages *>().size(), 1);
}

void tst_frmMainPages::newKeyFillsThePasswordBox()
{
    // Remembered to show that the new key changes the password alone and does not reload the
    // session.
    const QString title = m_kit->find<QLineEdit>(QStringLiteral("txtTitle"))->text();
    m_kit->find<QAction>(QStringLiteral("mnuFilePages"))->trigger();
    pages()->findChild<QPushButton *>(QStringLiteral("cmdNewKey"))->click();
    const QString key = m_kit->find<QLineEdit>(QStringLiteral("txtPassword"))->text();
    QCOMPARE(key.size(), 32); // not cut to the box's old ten characters
    QCOMPARE(m_kit->window()->profile().Password, key);
    QCOMPARE(m_kit->find<QLineEdit>(QStringLiteral("txtTitle"))->text(), title);
}

QTEST_MAIN(tst_frmMainPages)
#include "tst_frmMainPages.moc"
