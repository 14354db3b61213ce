/*
 * Drives PreferenceDialogModel without a window and looks at the three places a change can reach:
 * the shared Preferences, the settings and the Inet client. The model is given m_current itself,
 * so a click on an option shows there at once, while only ok carries values on to the store and
 * the client. Several tests open a second dialog over the same m_current to see what the first one
 * left behind. init builds all of this anew before each test function and each data row.
 */
#include "core/Inet.h"
#include "prefs/PreferenceDialogModel.h"
#include "prefs/PreferenceStore.h"
#include "prefs/Preferences.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The preferences dialog's rules: what it shows, what an option click changes, what OK stores
// and applies and what Cancel leaves alone.
class tst_PreferenceDialogModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at separate test locations, away from the user's own
    // settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();

    void opensWithFirstStartValues();
    void proxyServerThenDirect();
    void cancelStoresNothingButKeepsTheClick();
    void proxyBoxEnabledOnlyForProxyServer_data();
    void proxyBoxEnabledOnlyForProxyServer();
    void timeOutBox_data();
    void timeOutBox();
    void accessTypeWithoutButton();

private:
    QString stored(const QString &key) const;
    // A store over the settings file as another start of the program would see it.
    std::unique_ptr<QSettings> reopenedSettings() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<Inet> m_client;
    Preferences m_current;
};

void tst_PreferenceDialogModel::init()
{
    // The order matters: the store was built on *m_settings, so it goes first. The settings go
    // before the directory is replaced, because QSettings writes its pending changes when it is
    // destroyed.
    m_store.reset();
    m_settings.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("Quorvane.conf")),
                                             QSettings::IniFormat);
    m_store = std::make_unique<PreferenceStore>(*m_settings);
    m_client = std::make_unique<Inet>();
    m_current = Preferences {};
    // readPreferences returns a message only when a stored value cannot be read, so the empty
    // store of a first start must give none.
    QVERIFY(!readPreferences(*m_store, m_current));
    // The client gets the first-start values before a dialog opens, so a later check can tell a
    // value applied by ok from the starting state.
    applyPreferences(m_current, *m_client);
}

// A key that was never written comes back as <missing>, which keeps it apart from a key stored
// with an empty text.
QString tst_PreferenceDialogModel::stored(const QString &key) const
{
    return reopenedSettings()
        ->value(QStringLiteral("Preference/") + key, QStringLiteral("<missing>"))
        .toString();
}

std::unique_ptr<QSettings> tst_PreferenceDialogModel::reopenedSettings() const
{
    return std::make_unique<QSettings>(m_settings->fileName(), QSettings::IniFormat);
}

// With no key stored, the dialog shows option 0, an empty proxy and 30 seconds. Option 0 uses no
// named proxy, so the proxy box is disabled.
void tst_PreferenceDialogModel::opensWithFirstStartValues()
{
    const PreferenceDialogModel dialog(m_current, *m_store, *m_client);
    QCOMPARE(dialog.selectedOption(), 0);
    QCOMPARE(dialog.proxyText(), QString());
    QCOMPARE(dialog.timeOutText(), QStringLiteral("30"));
    QVERIFY(!dialog.isProxyEnabled());
}

// Two dialogs follow each other over the same values. The first stores access type 2 with a proxy,
// the second must open on exactly that and then goes to direct access.
void tst_PreferenceDialogModel::proxyServerThenDirect()
{
    const QString proxy = QStringLiteral("proxy.example:3128");
    {
        PreferenceDialogModel dialog(m_current, *m_store, *m_client);
        dialog.selectOption(2);
        QVERIFY(dialog.isProxyEnabled());
        QVERIFY(dialog.ok(proxy, dialog.timeOutText()));
    }
    QCOMPARE(stored("AccessType"), QStringLiteral("2"));
    QCOMPARE(stored("Proxy"), proxy);
    QCOMPARE(stored("TimeOut"), QStringLiteral("30"));
    QCOMPARE(m_client->AccessType(), int(Inet::icNamedProxy));
    QCOMPARE(m_client->Proxy(), proxy);
    QCOMPARE(m_client->RequestTimeout(), 30);

    {
        PreferenceDialogModel dialog(m_current, *m_store, *m_client);
        QCOMPARE(dialog.selectedOption(), 2);
        QCOMPARE(dialog.proxyText(), proxy);
        dialog.selectOption(1);
        QVERIFY(!dialog.isProxyEnabled());
        QVERIFY(dialog.ok(dialog.proxyText(), dialog.timeOutText()));
    }
    QCOMPARE(stored("AccessType"), QStringLiteral("1"));
    // Choosing direct access disables the proxy box but does not empty it: its text still goes
    // through ok and is stored, so the address is there when the proxy is chosen again.
    QCOMPARE(stored("Proxy"), proxy);
    QCOMPARE(m_client->AccessType(), int(Inet::icDirect));

    // The next start reads back what OK stored.
    auto settings = reopenedSettings();
    PreferenceStore store(*settings);
    Preferences nextStart;
    QVERIFY(!readPreferences(store, nextStart));
    QCOMPARE(nextStart.AccessType, 1);
    QCOMPARE(nextStart.Proxy, proxy);
    QCOMPARE(nextStart.TimeOut, 30);
}

// The click on option 2 goes into m_current at once and cancel does not take it back. The two
// sides therefore differ after the cancel: m_current holds 2 while the client still uses its
// default.
void tst_PreferenceDialogModel::cancelStoresNothingButKeepsTheClick()
{
    {
        PreferenceDialogModel dialog(m_current, *m_store, *m_client);
        dialog.selectOption(2);
        dialog.cancel();
    }
    // All three keys must be absent, not just unchanged in value: a cancel that wrote the old
    // values would fail here.
    QCOMPARE(stored("AccessType"), QStringLiteral("<missing>"));
    QCOMPARE(stored("Proxy"), QStringLiteral("<missing>"));
    QCOMPARE(stored("TimeOut"), QStringLiteral("<missing>"));
    QCOMPARE(m_client->AccessType(), int(Inet::icUseDefault));
    QCOMPARE(m_client->Proxy(), QString());

    PreferenceDialogModel reopened(m_current, *m_store, *m_client);
    QCOMPARE(reopened.selectedOption(), 2);
    QVERIFY(reopened.isProxyEnabled());

    // The next OK saves and applies the value the cancelled click left.
    QVERIFY(reopened.ok(QStringLiteral("p.example:80"), QStringLiteral("30")));
    QCOMPARE(stored("AccessType"), QStringLiteral("2"));
    QCOMPARE(m_client->AccessType(), int(Inet::icNamedProxy));
    QCOMPARE(m_client->Proxy(), QStringLiteral("p.example:80"));
}

void tst_PreferenceDialogModel::proxyBoxEnabledOnlyForProxyServer_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Default") << 0 << false;
    QTest::newRow("Direct to internet") << 1 << false;
    QTest::newRow("Proxy Server") << 2 << true;
}

void tst_PreferenceDialogModel::proxyBoxEnabledOnlyForProxyServer()
{
    QFETCH(int, option);
    QFETCH(bool, enabled);

    // From each starting option to each option clicked.
    for (int start = 0; start < PreferenceDialogModel::kOptionCount; ++start) {
        // The model takes its selection from the shared Preferences, so setting the field before
        // the dialog is built is enough to choose the starting option.
        m_current.AccessType = start;
        PreferenceDialogModel dialog(m_current, *m_store, *m_client);
        QCOMPARE(dialog.isProxyEnabled(), start == 2);
        dialog.selectOption(option);
        QCOMPARE(dialog.selectedOption(), option);
        QCOMPARE(dialog.isProxyEnabled(), enabled);
        // The click has reached the caller's value although neither ok nor cancel was called.
        QCOMPARE(m_current.AccessType, option);
    }
}

void tst_PreferenceDialogModel::timeOutBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("expected"); // the earlier time-out is 30

    QTest::newRow("empty") << QString() << 30;
    QTest::newRow("zero") << QStringLiteral("0") << 30;
    QTest::newRow("negative") << QStringLiteral("-5") << 30;
    // The largest value of a signed 16-bit number is 32767, so 40000 is refused in the same way as
    // text that is no number.
    QTest::newRow("beyond 16 bits") << QStringLiteral("40000") << 30;
    QTest::newRow("letters") << QStringLiteral("abc") << 30;
    // A fraction is not cut down to 1; the whole entry is refused and 30 stays.
    QTest::newRow("decimal") << QStringLiteral("1.5") << 30;
    QTest::newRow("one") << QStringLiteral("1") << 1;
    QTest::newRow("largest") << QStringLiteral("32767") << 32767;
    QTest::newRow("blanks around") << QStringLiteral(" 45 ") << 45;
}

// A refused entry does not make ok fail: it returns true and goes on with the earlier time-out.
// For "abc" the 30 set up by init ends in m_current, the store and the client, while " 45 " puts
// 45 in all three.
void tst_PreferenceDialogModel::timeOutBox()
{
    QFETCH(QString, box);
    QFETCH(int, expected);

    PreferenceDialogModel dialog(m_current, *m_store, *m_client);
    QVERIFY(dialog.ok(QString(), box));

    QCOMPARE(m_current.TimeOut, expected);
    QCOMPARE(stored("TimeOut"), QString::number(expected));
    QCOMPARE(m_client->RequestTimeout(), expected);
}

// Access type 7 belongs to no option, so the dialog shows option 0 while m_current keeps 7.
// Opening and cancelling must not replace the odd value; only ok does, and then 0 reaches
// m_current, the store and the client.
void tst_PreferenceDialogModel::accessTypeWithoutButton()
{
    m_current.AccessType = 7;
    {
        PreferenceDialogModel dialog(m_current, *m_store, *m_client);
        QCOMPARE(dialog.selectedOption(), 0);
        QVERIFY(!dialog.isProxyEnabled());
        QCOMPARE(m_current.AccessType, 7); // opening changes nothing
        dialog.cancel();
    }
    QCOMPARE(m_current.AccessType, 7);

    // OK confirms what the dialog showed.
    PreferenceDialogModel dialog(m_current, *m_store, *m_client);
    QVERIFY(dialog.ok(QString(), QStringLiteral("30")));
    QCOMPARE(m_current.AccessType, 0);
    QCOMPARE(stored("AccessType"), QStringLiteral("0"));
    QCOMPARE(m_client->AccessType(), int(Inet::icUseDefault));
}

QTEST_GUILESS_MAIN(tst_PreferenceDialogModel)
#include "tst_PreferenceDialogModel.moc"
