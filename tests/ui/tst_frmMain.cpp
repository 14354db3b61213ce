// The main window's File menu, its unload step, the start of a run and the icon animation.
#include "MainWindowKit.h"

#include "ui/IconFrames.h"
#include "ui/frmPreference.h"
#include "ui/frmStatus.h"
#include "ui/frmUpdateEngines.h"

#include "LoopbackServer.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

const QString kFilter = QStringLiteral("Quorvane Session File (*.qvr)");

} // namespace

// Each test, and each data row, gets a fresh window and box log from init(). The loopback server
// is shared by them all: it is a member of the class, so it outlives every window that sends to
// it.
class tst_frmMain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void newSession();
    void passwordBoxTakesAKey_data();
    void passwordBoxTakesAKey();
    void loadSession_data();
    void loadSession();
    void saveSession_data();
    void saveSession();
    void failedSaveIsShown_data();
    void failedSaveIsShown();
    void saveAsksByRealBox_data();
    void saveAsksByRealBox();
    void unloadWritesDefaultSession_data();
    void unloadWritesDefaultSession();
    void updateEngineDataFromMenu_data();
    void updateEngineDataFromMenu();
    void configurationIsModal();
    void startWithEmptyCatalogue();
    void startRefused();
    void startDrawsAtRandomAndComesBack();
    void iconAnimation();

private:
    // The index counts separators too: item 3 is one, so the engine update is 4 and the
    // configuration 5.
    QAction *fileItem(int index) const
    {
        return m_kit->find<QAction>(QStringLiteral("mnuFileItems_%1").arg(index));
    }
    QString text(const QString &name) const;
    void forward();

    std::unique_ptr<MainWindowKit> m_kit;
    std::unique_ptr<BoxLog> m_log;
    LoopbackServer m_server;
};

void tst_frmMain::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.isListening());
    // Every request without an answer of its own gets this page, so a run can go ahead without a
    // script for each engine.
    m_server.setDefaultAnswer(LoopbackServer::Answer::ok("<html>thanks</html>"));
}

void tst_frmMain::init()
{
    m_kit = std::make_unique<MainWindowKit>();
    // The engines point at the loopback server, so a run stays on this machine. There are twelve
    // because a run draws ten, which leaves the draw a real choice.
    m_kit->writeEngines(12, m_server.url(QString()));
    m_kit->writeFullSession();
    m_log = std::make_unique<BoxLog>();
    QCOMPARE(m_kit->start(), std::nullopt);
    // A complete session must come up without a message. It also means that the first box a test
    // finds in the log is its own.
    QVERIFY(m_log->boxes.isEmpty());
}

void tst_frmMain::cleanup()
{
    m_kit.reset();
    m_log.reset();
}

QString tst_frmMain::text(const QString &name) const
{
    // Tries the field kinds used on the pages one after the other, so that a test can compare any
    // of them by name as plain text.
    QWidget *field = m_kit->find<QWidget>(name);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(field))
        return box->currentText();
    if (auto *area = qobject_cast<QPlainTextEdit *>(field))
        return area->toPlainText();
    // Reached when the field is missing or of another kind. The marker then appears in the failed
    // comparison with the name that was asked for.
    return QStringLiteral("<no field %1>").arg(name);
}

void tst_frmMain::forward()
{
    // The same button leads on and back. Its caption turning to "<< Back" shows that the second
    // page is up, which the tests that press Start rely on.
    m_kit->find<QPushButton>(QStringLiteral("Command1_1"))->click();
    QCOMPARE(m_kit->find<QPushButton>(QStringLiteral("Command1_1"))->text(),
             QStringLiteral("<< &Back"));
}

void tst_frmMain::newSession()
{
    forward();
    // Selects all twelve engines first, so that a new session clearing the selection would be
    // noticed below.
    m_kit->core().selection().selectAllEngines();
    fileItem(0)->trigger();
    QCOMPARE(text(QStringLiteral("txtTitle")), QString());
    // The fields return to their starting values and are not all emptied: the URL keeps its
    // prefix, and category and country fall back to an entry of their lists.
    QCOMPARE(text(QStringLiteral("txtURL")), QStringLiteral("http://"));
    QCOMPARE(text(QStringLiteral("cboCategory")), QStringLiteral("Business"));
    QCOMPARE(text(QStringLiteral("cboCountry")), QStringLiteral("Afghanistan"));
    QCOMPARE(text(QStringLiteral("cboWebType")), QString());
    QCOMPARE(text(QStringLiteral("txtPassword")), QString());
    QCOMPARE(text(QStringLiteral("txtDescription")), QString());
    // The lists are not touched.
    QCOMPARE(m_kit->core().catalogue().list().count(), 12);
    QCOMPARE(m_kit->core().selection().selectedCount(), 12);
    QVERIFY(m_log->boxes.isEmpty());
}

void tst_frmMain::passwordBoxTakesAKey_data()
{
    QTest::addColumn<int>("typed");
    // How many of the typed characters must remain in the box.
    QTest::addColumn<int>("kept");
    // A key as the engines' own tools make it, the longest key, one past it.
    QTest::newRow("32 characters") << 32 << 32;
    QTest::newRow("128 characters") << 128 << 128;
    QTest::newRow("129 characters") << 129 << 128;
}

void tst_frmMain::passwordBoxTakesAKey()
{
    QFETCH(int, typed);
    QFETCH(int, kept);
    // The pattern has 17 characters, so eight of them give 136, enough to cut the longest row of
    // 129 from. The dash checks that the box takes more than letters and digits.
    const QString key = QStringLiteral("0123456789abcdef-").repeated(8).left(typed);
    auto *box = m_kit->find<QLineEdit>(QStringLiteral("txtPassword"));
    // The session loaded by init() may have left a password, and typing would be added to it.
    box->clear();
    // Typed key by key as a user would, so the box's limit applies: of 129 characters the last one
    // is dropped.
    QTest::keyClicks(box, key);
    QCOMPARE(box->text(), key.left(kept));
    // The profile must follow the box at once, without a save or a change of page.
    QCOMPARE(m_kit->window()->profile().Password, key.left(kept));
    // Shown masked all the same.
    QCOMPARE(box->echoMode(), QLineEdit::Password);
}

void tst_frmMain::loadSession_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("chosen file") << false;
    QTest::newRow("cancelled") << true;
}

void tst_frmMain::loadSession()
{
    QFETCH(bool, cancel);
    const QString path = m_kit->dir.filePath(QStringLiteral("other.qvr"));
    // URL, category and e-mail are left out on purpose, to show what a session file without them
    // does to the fields.
    QVERIFY(Fixtures::writeBytes(
        path, "[Web Site Info]\r\nTitle=Other\r\nCountry=France\r\nPassword=pw\r\n"));
    // Has to be queued before the menu item is triggered. An empty path stands for a dialog that
    // was cancelled.
    m_log->fileAnswers = {cancel ? QString() : path};
    fileItem(1)->trigger();

    QCOMPARE(m_log->files.size(), 1);
    QVERIFY(!m_log->files.first().save);
    QCOMPARE(m_log->files.first().filter, kFilter);
    // A cancelled load is silent, whereas a cancelled save reports an invalid file name.
    QVERIFY(m_log->boxes.isEmpty());
    if (cancel) {
        // The session that was open stays as it was.
        QCOMPARE(text(QStringLiteral("txtTitle")), QStringLiteral("My Site"));
        return;
    }
    QCOMPARE(text(QStringLiteral("txtTitle")), QStringLiteral("Other"));
    // A key missing from the file gives the field its default and not the value of the session
    // before, so nothing of the old site is mixed into the new one.
    QCOMPARE(text(QStringLiteral("txtURL")), QStringLiteral("http://"));
    QCOMPARE(text(QStringLiteral("cboCategory")), QStringLiteral("Business"));
    QCOMPARE(text(QStringLiteral("cboCountry")), QStringLiteral("France"));
    QCOMPARE(text(QStringLiteral("txtEmail")), QString());
    QCOMPARE(text(QStringLiteral("txtPassword")), QStringLiteral("pw"));
}

void tst_frmMain::saveSession_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("cancel");
    // NoButton means that no question is expected, so none is answered in advance.
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("new file") << false << false << QMessageBox::NoButton << true;
    QTest::newRow("replace, yes") << true << false << QMessageBox::Yes << true;
    QTest::newRow("replace, no") << true << false << QMessageBox::No << false;
    QTest::newRow("cancelled") << false << true << QMessageBox::NoButton << false;
}

void tst_frmMain::saveSession()
{
    QFETCH(bool, exists);
    QFETCH(bool, cancel);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, written);
    const QString path = m_kit->dir.filePath(QStringLiteral("mine.qvr"));
    // The file has a section the program does not know and an old password line. The first must
    // survive a save and the second must not.
    const QByteArray before =
        "[Other]\r\nKeep=1\r\n[Web Site Info]\r\nTitle=Old\r\nPassword=old\r\n";
    if (exists)
        QVERIFY(Fixtures::writeBytes(path, before));
    // A line break would split the value in the session file, so it is to be saved as a blank:
    // "one\ntwo" becomes "one two".
    m_kit->find<QPlainTextEdit>(QStringLiteral("txtDescription"))
        ->setPlainText(QStringLiteral("one\ntwo"));
    m_log->fileAnswers = {cancel ? QString() : path};
    if (answer != QMessageBox::NoButton)
        m_log->answers = {answer};
    fileItem(2)->trigger();

    QCOMPARE(m_log->files.size(), 1);
    QVERIFY(m_log->files.first().save);
    QCOMPARE(m_log->files.first().filter, kFilter);
    if (cancel) {
        QCOMPARE(m_log->texts(), QStringList {QStringLiteral("Invalid file name.")});
        QCOMPARE(m_log->boxes.first().icon, Prompt::Icon::Exclamation);
    } else if (exists) {
        QCOMPARE(
            m_log->texts(),
            QStringList {QStringLiteral("The file '") + path
                         + QStringLiteral(
                             "' already exists.\r\n\r\nDo you want to replace existing file?")});
        QCOMPARE(m_log->boxes.first().icon, Prompt::Icon::Question);
        // Only Yes and No are offered, so the question has no third way out.
        QCOMPARE(m_log->boxes.first().buttons, QMessageBox::Yes | QMessageBox::No);
    } else {
        QVERIFY(m_log->boxes.isEmpty());
    }
    const QByteArray after = Fixtures::readBytes(path);
    if (!written) {
        // After a No the old file must be the same byte for byte. After a cancel there was no
        // file, so the read must give nothing.
        QCOMPARE(after, exists ? before : QByteArray());
        return;
    }
    QVERIFY(after.contains("Title=My Site\r\n"));
    QVERIFY(after.contains("Description=one two\r\n"));
    // Covers two cases: the window's password is not written, and the line Password=old of a
    // replaced file is removed.
    QVERIFY(!after.contains("Password"));
    if (exists)
        QVERIFY(after.contains("[Other]\r\nKeep=1\r\n"));
}

void tst_frmMain::failedSaveIsShown_data()
{
    QTest::addColumn<bool>("atExit");
    // Both rows end in the same message, which differs only in the path.
    QTest::newRow("File > Save") << false;
    QTest::newRow("the unload step") << true;
}

void tst_frmMain::failedSaveIsShown()
{
    QFETCH(bool, atExit);
    // A path under a regular file cannot be written, by root either.
    QString path;
    if (atExit) {
        // The data folder gives way to a regular file of the same name, so defsess.qvr can no
        // longer be created inside it.
        QVERIFY(QDir(m_kit->data).removeRecursively());
        QVERIFY(Fixtures::writeBytes(m_kit->dir.filePath(QStringLiteral("data")), "not a folder"));
        path = m_kit->data + QStringLiteral("defsess.qvr");
        // Closing the window runs the unload step, which saves the default session without asking
        // for a path.
        m_kit->window()->close();
    } else {
        const QString blocker = m_kit->dir.filePath(QStringLiteral("plain"));
        QVERIFY(Fixtures::writeBytes(blocker, "not a folder"));
        path = blocker + QStringLiteral("/mine.qvr");
        m_log->fileAnswers = {path};
        fileItem(2)->trigger();
    }
    // The whole list is compared, so a second message for the same failure would be noticed too.
    QCOMPARE(m_log->texts(),
             QStringList {QStringLiteral("The session could not be saved to ") + path + u'.'});
    QCOMPARE(m_log->boxes.first().icon, Prompt::Icon::Exclamation);
}

void tst_frmMain::saveAsksByRealBox_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::newRow("yes") << QMessageBox::Yes;
    QTest::newRow("no") << QMessageBox::No;
}

void tst_frmMain::saveAsksByRealBox()
{
    QFETCH(QMessageBox::StandardButton, button);
    const QString path = m_kit->dir.filePath(QStringLiteral("mine.qvr"));
    QVERIFY(Fixtures::writeBytes(path, "[Web Site Info]\r\nTitle=Old\r\n"));
    Prompt::setBoxAnswerer({});
    m_log->fileAnswers = {path};
    QString seen;
    // Must be set before the trigger, which does not come back until the box has been answered.
    whenModalOpens([&seen, button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        // Kept for the check after the trigger. If no box opens the string stays empty and that
        // check fails.
        seen = box->text();
        QCOMPARE(box->windowTitle(), QStringLiteral("Quorvane"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        box->button(button)->click();
    });
    fileItem(2)->trigger();
    QVERIFY(seen.endsWith(QStringLiteral("Do you want to replace existing file?")));
    // One comparison serves both rows: with Yes the new title must be in the file, with No it must
    // not.
    QCOMPARE(Fixtures::readBytes(path).contains("Title=My Site"), button == QMessageBox::Yes);
}

void tst_frmMain::unloadWritesDefaultSession_data()
{
    // The object name of the button or menu item that ends the program. An empty name means
    // closing the window itself.
    QTest::addColumn<QString>("how");
    QTest::newRow("Exit button") << QStringLiteral("Command1_2");
    QTest::newRow("File, Exit") << QStringLiteral("mnuFileItems_7");
    QTest::newRow("close box") << QString();
}

void tst_frmMain::unloadWritesDefaultSession()
{
    QFETCH(QString, how);
    const QString session = m_kit->data + QStringLiteral("defsess.qvr");
    // The session written by init() has to go first, so that the file read below can only come
    // from the unload step. The check also proves that it was there.
    QVERIFY(QFile::remove(session));
    m_kit->find<QLineEdit>(QStringLiteral("txtTitle"))->setText(QStringLiteral("Changed"));
    QSignalSpy ended(m_kit->window(), &frmMain::ended);
    // The prefix tells a button from a menu item, as the two are found by different types.
    if (how.startsWith(QStringLiteral("Command1")))
        m_kit->find<QPushButton>(how)->click();
    else if (!how.isEmpty())
        m_kit->find<QAction>(how)->trigger();
    else
        QVERIFY(m_kit->window()->close());
    // Each way out must announce the end exactly once, even if it closes the window by way of
    // another step.
    QCOMPARE(ended.count(), 1);
    QVERIFY(!m_kit->window()->isVisible());
    const QByteArray written = Fixtures::readBytes(session);
    QVERIFY(written.contains("Title=Changed\r\n"));
    QVERIFY(written.contains("Country=Germany\r\n"));
    QVERIFY(!written.contains("Password"));
}

void tst_frmMain::updateEngineDataFromMenu_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("yes") << QMessageBox::Yes;
    QTest::newRow("no") << QMessageBox::No;
}

void tst_frmMain::updateEngineDataFromMenu()
{
    QFETCH(QMessageBox::StandardButton, answer);
    // The one answer for the question that comes before the update window.
    m_log->answers = {answer};
    fileItem(4)->trigger();
    QCOMPARE(m_log->texts(),
             QStringList {QStringLiteral(
                 "This will update your current engine data from our web site, Please make "
                 "sure you have connected to the internet now and press Yes button. It will "
                 "take about one minute depending on your internet connection.\r\n\r\n"
                 "Do you want to continue ?")});
    QCOMPARE(m_log->boxes.first().icon, Prompt::Icon::Question);
    const auto updates = m_kit->window()->findChildren<frmUpdateEngines *>();
    if (answer == QMessageBox::No) {
        QVERIFY(updates.isEmpty());
        QVERIFY(m_kit->window()->isVisible());
        return;
    }
    QCOMPARE(updates.size(), 1);
    QVERIFY(updates.first()->isVisible());
    // The two windows take turns: the main window is hidden while the update window is open, and
    // must be back as soon as that one closes.
    QVERIFY(!m_kit->window()->isVisible());
    updates.first()->close();
    QVERIFY(m_kit->window()->isVisible());
    // The closed window is destroyed only when the event loop runs, so its removal is polled for
    // and not checked at once.
    QTRY_VERIFY(m_kit->window()->findChildren<frmUpdateEngines *>().isEmpty());
}

void tst_frmMain::configurationIsModal()
{
    QString opened;
    // Closes whatever modal window opens, so the trigger can return. The name stays empty if none
    // does.
    whenModalOpens([&opened](QWidget *modal) {
        opened = modal->objectName();
        modal->close();
    });
    fileItem(5)->trigger();
    QCOMPARE(opened, QStringLiteral("frmPreference"));
}

void tst_frmMain::startWithEmptyCatalogue()
{
    // The window has already loaded twelve engines by now. Only a start that goes by the file as
    // it now is, with nothing but the END row, can show the message below.
    m_kit->writeFile(QStringLiteral("engqvr.dat"), "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    forward();
    m_kit->find<QPushButton>(QStringLiteral("Command1_0"))->click();
    QCOMPARE(m_log->texts(),
             QStringList {QStringLiteral(
                 "Engine data file is missing, please re-install the program and try again.")});
    QCOMPARE(m_log->boxes.first().icon, Prompt::Icon::Exclamation);
    // Neither refusal may leave a status window behind or hide the main window, here or in the
    // next test.
    QVERIFY(m_kit->window()->findChildren<frmStatus *>().isEmpty());
    QVERIFY(m_kit->window()->isVisible());
}

void tst_frmMain::startRefused()
{
    forward();
    m_log->answers = {QMessageBox::No};
    m_kit->find<QPushButton>(QStringLiteral("Command1_0"))->click();
    QCOMPARE(m_log->texts(),
             QStringList {QStringLiteral(
                 "Please make sure you have connected to the internet and press 'Yes' "
                 "button.\r\n\r\nDo you want to continue ?")});
    QCOMPARE(m_log->boxes.first().icon, Prompt::Icon::Question);
    QVERIFY(m_kit->window()->findChildren<frmStatus *>().isEmpty());
    QVERIFY(m_kit->window()->isVisible());
    // A refused start must not leave a wait cursor over the application.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void tst_frmMain::startDrawsAtRandomAndComesBack()
{
    forward();
    auto *startButton = m_kit->find<QPushButton>(QStringLiteral("Command1_0"));
    QVERIFY(startButton->isEnabled());
    // Nothing is selected, which is the case where the start picks the engines itself.
    QCOMPARE(m_kit->core().selection().selectedCount(), 0);
    startButton->click();

    const auto windows = m_kit->window()->findChildren<frmStatus *>();
    QCOMPARE(windows.size(), 1);
    frmStatus *status = windows.first();
    QVERIFY(status->isVisible());
    QVERIFY(!m_kit->window()->isVisible());
    // The run starts once pending events have run: ten engines drawn, requests on their way.
    QTRY_VERIFY(m_kit->core().run() != nullptr);
    QCOMPARE(m_kit->core().selection().selectedCount(), 10);
    QCOMPARE(m_kit->find<QLabel>(QStringLiteral("lblSelectedEngines"))->text(),
             QStringLiteral("10"));
    // One request is enough to show that the run really sends. The test does not wait for all ten.
    QVERIFY(m_server.waitForRequests(1));
    // The run's connection messages stand in the hint line.
    auto *hintLine = m_kit->find<QLabel>(QStringLiteral("StatusBar1_Panel1"));
    // The text comes with the run's events, so it is waited for before it is compared with what
    // the run itself reports.
    QTRY_VERIFY(!hintLine->text().isEmpty());
    QCOMPARE(hintLine->text(), m_kit->core().run()->mainPanel());

    // Closed in the middle of the run. The main window must come back at once and the ten drawn
    // engines must be dropped, so the count and its label return to 0.
    status->close();
    QVERIFY(m_kit->window()->isVisible());
    QCOMPARE(m_kit->core().selection().selectedCount(), 0);
    QCOMPARE(m_kit->find<QLabel>(QStringLiteral("lblSelectedEngines"))->text(),
             QStringLiteral("0"));
    // The wizard state survives the run; the start button is not touched by its end.
    QCOMPARE(m_kit->find<QPushButton>(QStringLiteral("Command1_1"))->text(),
             QStringLiteral("<< &Back"));
    QVERIFY(startButton->isEnabled());
    // The status window is destroyed later by the event loop, so this has to poll.
    QTRY_VERIFY(m_kit->window()->findChildren<frmStatus *>().isEmpty());
}

void tst_frmMain::iconAnimation()
{
    auto *timer = m_kit->window()->findChild<QTimer *>(QStringLiteral("Timer1_0"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 300);
    QCOMPARE(m_kit->window()->iconFrame(), 0);
    // Equal cache keys mean that the window shows this very icon and not just one that looks
    // alike.
    QCOMPARE(m_kit->window()->windowIcon().cacheKey(), IconFrames::frame(0).cacheKey());
    // The timer's handler is called directly, so the test need not wait 300 ms a step. The events
    // of the real timer are not processed in this loop and cannot add a step. After frame 5 the
    // count wraps to 0, and the last 1 shows that it goes on.
    for (int expected : {1, 2, 3, 4, 5, 0, 1}) {
        m_kit->window()->Timer1_Timer();
        QCOMPARE(m_kit->window()->iconFrame(), expected);
        QCOMPARE(m_kit->window()->windowIcon().cacheKey(), IconFrames::frame(expected).cacheKey());
    }
    // The six pictures differ from one another; each offers the platform the sizes of a title
    // bar and a task bar.
    QSet<QByteArray> pictures;
    for (int i = 0; i < IconFrames::kCount; ++i) {
        QVERIFY(!IconFrames::frame(i).isNull());
        QCOMPARE(IconFrames::frame(i).availableSizes(),
                 (QList<QSize> {QSize(16, 16), QSize(32, 32), QSize(48, 48)}));
        const QImage image = IconFrames::frame(i).pixmap(32, 32).toImage();
        // The bytes are copied, since the image lives only for one pass of the loop. Equal
        // pictures fall together in the set, so two alike among the six would leave it with five.
        pictures.insert(
            QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    QCOMPARE(pictures.size(), IconFrames::kCount);
}

QTEST_MAIN(tst_frmMain)
#include "tst_frmMain.moc"
