// A stored TimeOut that sets no limit (0, below 0, or no number at all, as a hand-edited store
// may hold) gives the client its own limit of 30 seconds, never none.
#include "core/Inet.h"
#include "prefs/PreferenceStore.h"
#include "prefs/Preferences.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class tst_TimeOutSetting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedTimeOutBoundsTheClient_data();
    void storedTimeOutBoundsTheClient();
};

void tst_TimeOutSetting::storedTimeOutBoundsTheClient_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("seconds");
    QTest::newRow("zero") << "0" << 30;
    QTest::newRow("below zero") << "-5" << 30;
    QTest::newRow("not a number") << "soon" << 30;
    QTest::newRow("a limit") << "12" << 12;
}

void tst_TimeOutSetting::storedTimeOutBoundsTheClient()
{
    QFETCH(QString, stored);
    QFETCH(int, seconds);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("Quorvane.conf")), QSettings::IniFormat);
    PreferenceStore store(settings);
    store.setValue(QStringLiteral("TimeOut"), stored);
    Preferences preferences;
    readPreferences(store, preferences);
    Inet client;
    applyPreferences(preferences, client);
    QCOMPARE(client.RequestTimeout(), seconds);
}

QTEST_GUILESS_MAIN(tst_TimeOutSetting)
#include "tst_TimeOutSetting.moc"
