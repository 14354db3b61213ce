// The main window from the keyboard alone: the access keys of its buttons and menus.
#include "MainWindowKit.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>

// Each test gets a new data directory, settings file and main window from init, so nothing typed
// or pressed carries over.
class tst_AccessKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void wizardByKeys();
    void startByKeys();
    void exitByKeys();
    void fileMenuByKeys();

private:
    void press(Qt::Key key) { QTest::keyClick(m_kit->window(), key, Qt::AltModifier); }
    QPushButton *button(const QString &name) const { return m_kit->find<QPushButton>(name); }

    std::unique_ptr<MainWindowKit> m_kit;
    std::unique_ptr<BoxLog> m_log;
};

void tst_AccessKeys::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_AccessKeys::init()
{
    m_kit = std::make_unique<MainWindowKit>();
    // Installed before start-up, so a box asked while starting is answered instead of waiting for
    // a user.
    m_log = std::make_unique<BoxLog>();
    QCOMPARE(m_kit->startWithFullSession(8), std::nullopt);
    QApplication::setActiveWindow(m_kit->window());
    QVERIFY(QTest::qWaitForWindowActive(m_kit->window()));
}

void tst_AccessKeys::cleanup()
{
    // The window goes while the log still answers boxes; the log's destructor removes the
    // answerers.
    m_kit.reset();
    m_log.reset();
}

void tst_AccessKeys::wizardByKeys()
{
    auto *tabs = m_kit->find<QTabWidget>(QStringLiteral("SSTab1"));
    // A button's access key clicks it as a user sees it, a moment later.
    press(Qt::Key_N);
    QTRY_COMPARE(tabs->currentIndex(), 1);
    // One button serves both ways, so its access key changes from N to B with its text.
    QCOMPARE(button(QStringLiteral("Command1_1"))->text(), QStringLiteral("<< &Back"));
    press(Qt::Key_B);
    QTRY_COMPARE(tabs->currentIndex(), 0);
    QCOMPARE(button(QStringLiteral("Command1_1"))->text(), QStringLiteral("&Next >>"));
}

void tst_AccessKeys::startByKeys()
{
    press(Qt::Key_N);
    // A disabled button ignores its access key, so S has to wait for this.
    QTRY_VERIFY(button(QStringLiteral("Command1_0"))->isEnabled());
    // Without a queued No, the log answers Yes to a box that offers it.
    m_log->answers = {QMessageBox::No};
    press(Qt::Key_S);
    QTRY_COMPARE(m_log->boxes.size(), 1);
    QVERIFY(m_log->boxes.first().text.startsWith(
        QStringLiteral("Please make sure you have connected")));
}

void tst_AccessKeys::exitByKeys()
{
    QSignalSpy ended(m_kit->window(), &frmMain::ended);
    press(Qt::Key_E);
    QTRY_COMPARE(ended.count(), 1);
}

void tst_AccessKeys::fileMenuByKeys()
{
    auto *file = m_kit->window()->findChild<QMenu *>(QStringLiteral("mnuFile"));
    press(Qt::Key_F);
    QTRY_VERIFY(file->isVisible());
    // "&New Session" by its letter.
    m_kit->find<QLineEdit>(QStringLiteral("txtTitle"))->setText(QStringLiteral("typed"));
    // An open menu takes the plain letter, so the key goes to the menu itself, without Alt.
    QTest::keyClick(file, Qt::Key_N);
    QTRY_VERIFY(!file->isVisible());
    // Start-up loaded the title My Site, so an empty field means neither that nor the typed text
    // remained.
    QCOMPARE(m_kit->find<QLineEdit>(QStringLiteral("txtTitle"))->text(), QString());
}

QTEST_MAIN(tst_AccessKeys)
#include "tst_AccessKeys.moc"
