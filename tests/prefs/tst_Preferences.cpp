/*
 * Follows the preferences from the settings to the HTTP client. readPreferences fills a
 * Preferences from a PreferenceStore and returns a message if a number cannot be read,
 * writePreferences goes the other way, and applyPreferences hands the values to an Inet. Reading
 * has a fixed order, access type, proxy, time-out, and stops at the first bad number, which
 * decides what many rows expect. init gives each test function and data row an empty settings
 * file.
 */
#include "core/Inet.h"
#include "prefs/PreferenceStore.h"
#include "prefs/Preferences.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using StoredValues = QList<QPair<QString, QString>>;

// Reading the stored preferences at start-up and handing them to the main HTTP client.
class tst_Preferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();

    void read_data();
    void read();
    void writeThenReadAgain();
    void apply_data();
    void apply();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
};

void tst_Preferences::init()
{
    // The old settings are destroyed while their directory still exists, because QSettings writes
    // pending changes at that point. Assigning m_dir afterwards removes the old directory.
    m_settings.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("Quorvane.conf")),
                                             QSettings::IniFormat);
}

void tst_Preferences::read_data()
{
    QTest::addColumn<StoredValues>("stored");
    QTest::addColumn<int>("accessType");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<int>("timeOut");
    QTest::addColumn<QString>("failedKey"); // empty: no message expected

    const QString proxy = QStringLiteral("proxy.example:3128");
    // A missing time-out gives the default of 30 without a message. The rows below with an
    // unreadable one expect 0 and a message, so the two cases must stay apart.
    QTest::newRow("first start") << StoredValues {} << 0 << QString() << 30 << QString();
    QTest::newRow("all stored") << StoredValues {{"AccessType", "2"},
                                                 {"Proxy", proxy},
                                                 {"TimeOut", "45"}}
                                << 2 << proxy << 45 << QString();
    QTest::newRow("blanks around numbers")
        << StoredValues {{"AccessType", " 1 "}, {"TimeOut", " 12"}} << 1 << QString() << 12
        << QString();
    QTest::newRow("largest time-out")
        << StoredValues {{"TimeOut", "32767"}} << 0 << QString() << 32767 << QString();
    // The time-out is read last, so the access type 2 and the proxy are already in place when
    // "abc" fails.
    QTest::newRow("time-out not a number keeps the earlier reads")
        << StoredValues {{"AccessType", "2"}, {"Proxy", proxy}, {"TimeOut", "abc"}} << 2 << proxy
        << 0 << QStringLiteral("TimeOut");
    // An empty text is a stored value, not a missing one, so it brings the message and not the
    // default of 30.
    QTest::newRow("empty time-out is no number")
        << StoredValues {{"AccessType", "1"}, {"TimeOut", ""}} << 1 << QString() << 0
        << QStringLiteral("TimeOut");
    QTest::newRow("decimal time-out")
        << StoredValues {{"TimeOut", "2.5"}} << 0 << QString() << 0 << QStringLiteral("TimeOut");
    // 70000 is above 32767, the 16-bit limit, and the access type is read first. The proxy
    // therefore stays empty and the time-out 0, although both are stored with good values.
    QTest::newRow("access type overflow stops before the proxy")
        << StoredValues {{"AccessType", "70000"}, {"Proxy", proxy}, {"TimeOut", "45"}} << 0
        << QString() << 0 << QStringLiteral("AccessType");
    QTest::newRow("access type not a number")
        << StoredValues {{"AccessType", "proxy"}, {"Proxy", proxy}} << 0 << QString() << 0
        << QStringLiteral("AccessType");
    // The smallest signed 16-bit number is -32768, so this is the first value below the range.
    QTest::newRow("time-out below 16 bits")
        << StoredValues {{"TimeOut", "-32769"}} << 0 << QString() << 0 << QStringLiteral("TimeOut");
    // These 23 digits do not fit even a 64-bit integer; the reader must report the key and not
    // return a wrapped number.
    QTest::newRow("very long number") << StoredValues {{"TimeOut", "99999999999999999999999"}} << 0
                                      << QString() << 0 << QStringLiteral("TimeOut");
}

void tst_Preferences::read()
{
    QFETCH(StoredValues, stored);
    QFETCH(int, accessType);
    QFETCH(QString, proxy);
    QFETCH(int, timeOut);
    QFETCH(QString, failedKey);

    // The values go in through QSettings, not through writePreferences, so a row can hold texts
    // that a Preferences with its int fields could never produce.
    for (const auto &[key, value] : stored)
        m_settings->setValue(QStringLiteral("Preference/") + key, value);
    PreferenceStore store(*m_settings);
    Preferences preferences;

    const std::optional<QString> message = readPreferences(store, preferences);

    QCOMPARE(preferences.AccessType, accessType);
    QCOMPARE(preferences.Proxy, proxy);
    QCOMPARE(preferences.TimeOut, timeOut);
    // A message must be there exactly when the row names a failed key, and its text must then
    // contain that key.
    QCOMPARE(message.has_value(), !failedKey.isEmpty());
    if (message)
        QVERIFY2(message->contains(failedKey), qPrintable(*message));
}

// The values are checked twice: as raw keys, which fixes the names and the text form in the file,
// and through readPreferences, which shows that reader and writer agree on them.
void tst_Preferences::writeThenReadAgain()
{
    PreferenceStore store(*m_settings);
    const Preferences written {2, QStringLiteral("10.0.0.1:8080"), 90};
    QVERIFY(writePreferences(written, store));

    // A fresh store over the same file sees what was written: it reached the disk.
    QSettings again(m_settings->fileName(), QSettings::IniFormat);
    QCOMPARE(again.value("Preference/AccessType").toString(), QStringLiteral("2"));
    QCOMPARE(again.value("Preference/TimeOut").toString(), QStringLiteral("90"));
    PreferenceStore otherStore(again);
    Preferences read;
    QVERIFY(!readPreferences(otherStore, read));
    QCOMPARE(read.AccessType, 2);
    QCOMPARE(read.Proxy, written.Proxy);
    QCOMPARE(read.TimeOut, 90);
}

void tst_Preferences::apply_data()
{
    QTest::addColumn<int>("accessType");
    QTest::addColumn<QString>("expectedProxy");

    // The client starts with "old:1" as its proxy text.
    QTest::newRow("default keeps the client's proxy") << 0 << QStringLiteral("old:1");
    QTest::newRow("direct keeps the client's proxy") << 1 << QStringLiteral("old:1");
    QTest::newRow("named proxy sets it") << 2 << QStringLiteral("new:2");
}

// Every row offers the proxy "new:2" and 17 seconds to a client that holds "old:1". Only access
// type 2 may replace the proxy; with 0 or 1 the client keeps "old:1", yet the access type and the
// time-out are taken over in each case.
void tst_Preferences::apply()
{
    QFETCH(int, accessType);
    QFETCH(QString, expectedProxy);

    Inet client;
    client.setProxy(QStringLiteral("old:1"));
    applyPreferences(Preferences {accessType, QStringLiteral("new:2"), 17}, client);

    QCOMPARE(client.AccessType(), accessType);
    QCOMPARE(client.Proxy(), expectedProxy);
    QCOMPARE(client.RequestTimeout(), 17);
}

QTEST_GUILESS_MAIN(tst_Preferences)
#include "tst_Preferences.moc"
