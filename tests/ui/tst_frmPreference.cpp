// The preferences dialog as the user works it: what it opens with, the option buttons and the
// proxy box, OK storing and applying, Cancel and the close box doing nothing.
#include "ui/frmPreference.h"

#include "WindowTestKit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace WindowTestKit;

namespace {

// The index is also the AccessType value, 0 to 2. An index without a button gives null, and the
// callers use the result unchecked.
QRadioButton *option(QWidget &dialog, int index)
{
    return dialog.findChild<QRadioButton *>(QStringLiteral("optProxy_%1").arg(index));
}

QLineEdit *box(QWidget &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QString::fromLatin1(name));
}

// Returns -1 when no button is checked, so a comparison against the expected index fails with a
// readable number.
int checkedOption(QWidget &dialog)
{
    for (int i = 0; i < 3; ++i)
        if (option(dialog, i)->isChecked())
            return i;
    return -1;
}

} // namespace

// There is no init() and no shared member: each test makes its own Desk first and the dialog after
// it, so the dialog is destroyed before the core it works on.
class tst_frmPreference : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithTheCurrentValues_data();
    void opensWithTheCurrentValues();
    void proxyBoxFollowsTheOption();
    void okStoresAndApplies_data();
    void okStoresAndApplies();
    void badTimeOutKeepsTheDialogOpen_data();
    void badTimeOutKeepsTheDialogOpen();
    void cancelStoresNothing_data();
    void cancelStoresNothing();
    void runGoesThroughTheProxy();
    void modalFromExec();
    void storeThatCannotBeWritten();
};

void tst_frmPreference::opensWithTheCurrentValues_data()
{
    QTest::addColumn<QStringList>("stored"); // AccessType, Proxy, TimeOut; empty: nothing stored
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("timeOut");

    // With nothing stored the dialog falls back on mode 0, no proxy and 30 seconds.
    QTest::newRow("first start") << QStringList() << 0 << QString() << "30";
    // The stored proxy text is shown although mode 1 does not use it; the box is just disabled.
    QTest::newRow("direct") << QStringList {"1", "10.0.0.1:8080", "12"} << 1 << "10.0.0.1:8080"
                            << "12";
    QTest::newRow("proxy") << QStringList {"2", "127.0.0.1:3128", "45"} << 2 << "127.0.0.1:3128"
                           << "45";
    // Mode 7 has no button, so the dialog shows option 0 instead of leaving the group without a
    // check.
    QTest::newRow("mode without a button") << QStringList {"7", "", "30"} << 0 << QString() << "30";
}

void tst_frmPreference::opensWithTheCurrentValues()
{
    QFETCH(QStringList, stored);
    QFETCH(int, option);
    QFETCH(QString, proxy);
    QFETCH(QString, timeOut);
    Desk desk(false);
    // The values are stored before newCore(), so the core that the dialog is given starts out with
    // them.
    if (!stored.isEmpty()) {
        desk.settings->setValue(QStringLiteral("Preference/AccessType"), stored.at(0));
        desk.settings->setValue(QStringLiteral("Preference/Proxy"), stored.at(1));
        desk.settings->setValue(QStringLiteral("Preference/TimeOut"), stored.at(2));
    }
    desk.newCore();

    frmPreference dialog(*desk.core);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferences"));
    QVERIFY(dialog.isModal());
    QCOMPARE(checkedOption(dialog), option);
    QCOMPARE(box(dialog, "txtProxy")->text(), proxy);
    QCOMPARE(box(dialog, "txtTimeOut")->text(), timeOut);
    QCOMPARE(box(dialog, "txtProxy")->isEnabled(), option == 2);
}

void tst_frmPreference::proxyBoxFollowsTheOption()
{
    Desk desk;
    frmPreference dialog(*desk.core);
    QVERIFY(showActive(dialog));
    QLineEdit *proxy = box(dialog, "txtProxy");
    // The order 2, 1, 2, 0 makes the box turn on, off, on and off again, so each of the two modes
    // without a proxy is seen to disable it after it had been enabled.
    for (int i : {2, 1, 2, 0}) {
        QTest::mouseClick(option(dialog, i), Qt::LeftButton);
        QCOMPARE(checkedOption(dialog), i);
        QCOMPARE(proxy->isEnabled(), i == 2);
        // The in-memory mode changes at once.
        QCOMPARE(desk.core->preferences().AccessType, i);
    }
    // By keyboard: the arrow keys move the check inside the group.
    option(dialog, 0)->setFocus();
    // The loop above ended on option 0, so two presses go from 0 to 1 and from 1 to 2. The second
    // is sent to option 1 because the focus has moved there along with the check.
    QTest::keyClick(option(dialog, 0), Qt::Key_Down);
    QTest::keyClick(option(dialog, 1), Qt::Key_Down);
    QCOMPARE(checkedOption(dialog), 2);
    QVERIFY(proxy->isEnabled());
    QCOMPARE(desk.core->preferences().AccessType, 2);
}

void tst_frmPreference::okStoresAndApplies_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("timeOut");
    QTest::addColumn<QString>("storedTimeOut");
    // What the client holds after OK. It takes the text in mode 2 alone, while the settings get it
    // in the other modes as well.
    QTest::addColumn<QString>("clientProxy");

    QTest::newRow("proxy server") << 2 << "127.0.0.1:3128"
                                  << "12"
                                  << "12"
                                  << "127.0.0.1:3128";
    // The proxy text is stored also when it is not used; the client keeps its own.
    QTest::newRow("direct keeps the text") << 1 << "127.0.0.1:3128"
                                           << "40"
                                           << "40"
                                           << "";
    QTest::newRow("default") << 0 << ""
                             << "30"
                             << "30"
                             << "";
    // 1 and 32767 are the two ends of the accepted range; badTimeOutKeepsTheDialogOpen() tries
    // their neighbours 0 and 32768.
    QTest::newRow("the least time-out") << 0 << ""
                                        << "1"
                                        << "1"
                                        << "";
    QTest::newRow("the largest time-out") << 0 << ""
                                          << "32767"
                                          << "32767"
                                          << "";
}

// Follows one OK to both of its targets: the settings, which keep the values as text, and the
// client, which has to use the new mode, time-out and proxy at once, without a restart.
void tst_frmPreference::okStoresAndApplies()
{
    QFETCH(int, mode);
    QFETCH(QString, proxy);
    QFETCH(QString, timeOut);
    QFETCH(QString, storedTimeOut);
    QFETCH(QString, clientProxy);
    Desk desk;
    frmPreference dialog(*desk.core);
    QVERIFY(showActive(dialog));
    QTest::mouseClick(option(dialog, mode), Qt::LeftButton);
    box(dialog, "txtProxy")->setText(proxy);
    QLineEdit *time = box(dialog, "txtTimeOut");
    // With the old value selected, the typed digits replace it. Typing sends real key events,
    // unlike setText(), so the box is filled the way a user fills it.
    time->selectAll();
    QTest::keyClicks(time, timeOut);
    if (timeOut.isEmpty())
        time->clear();
    // OK by its access key.
    QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier);

    // An access key presses its button after a short animation.
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(desk.stored(QStringLiteral("AccessType")), QString::number(mode));
    QCOMPARE(desk.stored(QStringLiteral("Proxy")), proxy);
    QCOMPARE(desk.stored(QStringLiteral("TimeOut")), storedTimeOut);
    QCOMPARE(desk.core->inet().AccessType(), mode);
    QCOMPARE(desk.core->inet().RequestTimeout(), storedTimeOut.toInt());
    QCOMPARE(desk.core->inet().Proxy(), clientProxy);
}

// The rows cover text that is no number, both sides of the range 1 to 32767, a fraction, which is
// refused and not rounded, and an empty box.
void tst_frmPreference::badTimeOutKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("timeOut");
    QTest::newRow("letters") << "abc";
    QTest::newRow("below zero") << "-1";
    QTest::newRow("zero") << "0";
    QTest::newRow("too large") << "99999";
    QTest::newRow("past the 16 bits") << "32768";
    QTest::newRow("a fraction") << "2.5";
    QTest::newRow("empty") << "";
}

void tst_frmPreference::badTimeOutKeepsTheDialogOpen()
{
    QFETCH(QString, timeOut);
    Desk desk;
    Boxes boxes;
    frmPreference dialog(*desk.core);
    QVERIFY(showActive(dialog));
    // The option is changed as well, so the AccessType check below shows that a bad time-out holds
    // back the whole store and not just its own value.
    QTest::mouseClick(option(dialog, 1), Qt::LeftButton);
    QLineEdit *time = box(dialog, "txtTimeOut");
    time->setText(timeOut);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1_0")),
                      Qt::LeftButton);

    // Said so; nothing is taken, and the user is back in the box to mend it.
    QCOMPARE(boxes.texts(),
             QStringList {QStringLiteral(
                 "The time-out must be a whole number of seconds from 1 to 32767.")});
    QCOMPARE(boxes.asked.first().icon, Prompt::Icon::Exclamation);
    QVERIFY(dialog.isVisible());
    // A QDialog starts with the result Rejected, so this shows that the dialog has not been
    // accepted behind the message.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(desk.stored(QStringLiteral("TimeOut")), QString());
    QCOMPARE(desk.stored(QStringLiteral("AccessType")), QString());
    // The client still has the default of 30 seconds: nothing was applied either.
    QCOMPARE(desk.core->inet().RequestTimeout(), 30);
    QCOMPARE(QApplication::focusWidget(), time);
    // The refused text is left selected, so the "45" typed next replaces it. In the row with an
    // empty box both sides are empty.
    QCOMPARE(time->selectedText(), timeOut);

    // Mended, OK takes it.
    QTest::keyClicks(time, QStringLiteral("45"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1_0")),
                      Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // Still the one message from the first try; the second OK raised none.
    QCOMPARE(boxes.asked.size(), 1);
    QCOMPARE(desk.stored(QStringLiteral("TimeOut")), QStringLiteral("45"));
    QCOMPARE(desk.core->inet().RequestTimeout(), 45);
}

void tst_frmPreference::cancelStoresNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("access key") << "alt-c";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close box") << "close";
}

void tst_frmPreference::cancelStoresNothing()
{
    QFETCH(QString, how);
    Desk desk;
    // A value other than the default of 30, so that "left as it was" can be told from "reset to
    // the default" in the checks on 25 below.
    desk.settings->setValue(QStringLiteral("Preference/TimeOut"), QStringLiteral("25"));
    desk.newCore();
    {
        // The inner block destroys the dialog before the checks, so anything stored or applied
        // while it goes away would show up too.
        frmPreference dialog(*desk.core);
        QVERIFY(showActive(dialog));
        QTest::mouseClick(option(dialog, 2), Qt::LeftButton);
        box(dialog, "txtProxy")->setText(QStringLiteral("127.0.0.1:3128"));
        box(dialog, "txtTimeOut")->setText(QStringLiteral("99"));
        if (how == QLatin1String("cancel"))
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1_1")),
                              Qt::LeftButton);
        else if (how == QLatin1String("alt-c"))
            QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        // The access key presses its button with a delay, so the end is waited for; the other
        // three ways pass here at once or soon after.
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // contains() tells a key that was not written from one written with an empty value, which
    // reading the value alone would not.
    QVERIFY(!desk.settings->contains(QStringLiteral("Preference/AccessType")));
    QVERIFY(!desk.settings->contains(QStringLiteral("Preference/Proxy")));
    QCOMPARE(desk.stored(QStringLiteral("TimeOut")), QStringLiteral("25"));
    QCOMPARE(desk.core->inet().AccessType(), 0);
    QCOMPARE(desk.core->inet().RequestTimeout(), 25);
    QCOMPARE(desk.core->inet().Proxy(), QString());

    // The clicked option stays in memory: the dialog opens with it again.
    frmPreference again(*desk.core);
    // Clicking an option changes the core's mode at once, as proxyBoxFollowsTheOption() shows, and
    // Cancel does not take that back. The proxy and time-out were just text in the old dialog, so
    // here they are the core's own again.
    QCOMPARE(checkedOption(again), 2);
    QVERIFY(box(again, "txtProxy")->isEnabled());
    QCOMPARE(box(again, "txtProxy")->text(), QString());
    QCOMPARE(box(again, "txtTimeOut")->text(), QStringLiteral("25"));
}

void tst_frmPreference::runGoesThroughTheProxy()
{
    LoopbackServer proxy;
    QVERIFY(proxy.isListening());
    proxy.setDefaultAnswer(LoopbackServer::Answer::ok("<html>thanks</html>"));
    Desk desk;
    // Nothing listens at the engine itself: only the proxy can answer.
    const QByteArray engine =
        QStringLiteral("http://127.0.0.1:%1/submit").arg(closedPort()).toUtf8();
    // The engine's address points at a closed port, so a run that went past the proxy would fail
    // instead of ending in the success list.
    QVERIFY(desk.selectEngines("Alpha,UK,engine,N,GET," + engine + ",u=<url>\r\n"));

    frmPreference dialog(*desk.core);
    QTest::mouseClick(option(dialog, 2), Qt::LeftButton);
    box(dialog, "txtProxy")->setText(QStringLiteral("127.0.0.1:%1").arg(proxy.port()));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1_0")),
                      Qt::LeftButton);

    SiteProfile profile;
    profile.URL = QStringLiteral("http://site.example/");
    SubmissionRun &run = desk.core->startRun(profile);
    // The spy is attached after startRun() has returned, so this test relies on runEnded coming
    // later, from the event loop.
    QSignalSpy ended(&run, &SubmissionRun::runEnded);
    QVERIFY(ended.wait(10000));
    QCOMPARE(proxy.requestCount(), 1);
    // A plain HTTP request to a proxy names the full address in its request line, so the target
    // holds scheme, host and port and not just the path. <url> has been replaced by the site's
    // address with its colon and slashes percent-encoded.
    QCOMPARE(proxy.lastRequest().target, engine + "?u=http%3A%2F%2Fsite.example%2F");
    QCOMPARE(run.results().sSuccessList, QStringLiteral(" 1. Alpha\r\n"));
}

void tst_frmPreference::modalFromExec()
{
    Desk desk;
    frmPreference dialog(*desk.core);
    bool wasModal = false;
    // exec() does not return until the dialog closes, so the key presses are queued before it. The
    // zero timer fires once exec() runs its event loop, when the dialog is up and modal.
    QTimer::singleShot(0, &dialog, [&] {
        wasModal = QApplication::activeModalWidget() == &dialog;
        QTest::keyClick(option(dialog, 0), Qt::Key_Space);
        // Enter presses the default button, OK.
        QTest::keyClick(box(dialog, "txtTimeOut"), Qt::Key_Return);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(wasModal);
    // No value was changed, and still both are written: OK stores the defaults explicitly.
    QCOMPARE(desk.stored(QStringLiteral("AccessType")), QStringLiteral("0"));
    QCOMPARE(desk.stored(QStringLiteral("TimeOut")), QStringLiteral("30"));
}

void tst_frmPreference::storeThatCannotBeWritten()
{
    // This Desk lends just its folder and data; the core is made by hand below because it needs
    // the special settings object.
    Desk desk(false);
    // A settings file under a regular file: it can be read as empty, never written.
    QVERIFY(writeBytes(desk.dir.filePath(QStringLiteral("plain")), "x"));
    QSettings store(desk.dir.filePath(QStringLiteral("plain/Quorvane.conf")), QSettings::IniFormat);
    clsMain core(desk.data, store);
    // The preferences must be read before the dialog is built, since the dialog shows what the
    // core holds.
    core.readPreferences();
    core.display();
    Boxes boxes;
    frmPreference dialog(core);
    QTest::mouseClick(option(dialog, 1), Qt::LeftButton);
    box(dialog, "txtTimeOut")->setText(QStringLiteral("12"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1_0")),
                      Qt::LeftButton);
    // Said so, and applied all the same until the program ends.
    QCOMPARE(boxes.texts(),
             QStringList {QStringLiteral(
                 "The preferences could not be saved; they apply until the program ends.")});
    QCOMPARE(boxes.asked.first().icon, Prompt::Icon::Exclamation);
    // Unlike a bad time-out, a failed save does not keep the dialog open: it is accepted after the
    // message, and the client has the new mode and time-out.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(core.inet().AccessType(), 1);
    QCOMPARE(core.inet().RequestTimeout(), 12);
}

QTEST_MAIN(tst_frmPreference)
#include "tst_frmPreference.moc"
