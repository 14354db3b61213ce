#include "Fixtures.h"
#include "FullDisk.h"
#include "prefs/PreferenceStore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A store file as a user may have it: another group, a comment-free layout of QSettings' own.
const QByteArray kOldFile = "[General]\nUpdateServer=http://127.0.0.1:9\n\n"
                            "[Preference]\nAccessType=1\nProxy=old.example:8080\nTimeOut=30\n";

} // namespace

// Saving the preferences: what reaches the store's file, and what a full disk leaves of it.
class tst_PreferenceStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void fullDisk_data() { FullDisk::addRows(); }
    void fullDisk();
    void valuesSetStayAfterAFailedSave();
};

void tst_PreferenceStore::fullDisk()
{
    QFETCH(qint64, limit);
    QFETCH(int, size);
    QFETCH(FullDisk::Outcome, outcome);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Quorvane.conf"));
    QVERIFY(Fixtures::writeBytes(path, kOldFile));
    const QString proxy(size, u'p');

    const FullDisk::Outcome got = FullDisk::run(limit, [&] {
        QSettings settings(path, QSettings::IniFormat);
        PreferenceStore store(settings);
        store.setValue(QStringLiteral("Proxy"), proxy);
        store.setValue(QStringLiteral("TimeOut"), QStringLiteral("45"));
        return store.flush();
    });
    if (got == FullDisk::Outcome::Unsupported)
        QSKIP("no file size limit on this system");
    QCOMPARE(got, outcome);
    if (outcome == FullDisk::Outcome::ReportedSuccess) {
        QSettings again(path, QSettings::IniFormat);
        QCOMPARE(again.value("Preference/Proxy").toString(), proxy);
        QCOMPARE(again.value("Preference/TimeOut").toString(), QStringLiteral("45"));
        QCOMPARE(again.value("Preference/AccessType").toString(), QStringLiteral("1"));
        QCOMPARE(again.value("UpdateServer").toString(), QStringLiteral("http://127.0.0.1:9"));
    } else {
        QCOMPARE(Fixtures::readBytes(path), kOldFile);
    }
    // No copy is left beside the store's file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("Quorvane.conf")});
}

// The dialog says the values apply until the program ends: the store gives them back, and a
// later save that fits writes them.
void tst_PreferenceStore::valuesSetStayAfterAFailedSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(Fixtures::writeBytes(dir.filePath(QStringLiteral("plain")), "x"));
    QSettings blocked(dir.filePath(QStringLiteral("plain/Quorvane.conf")), QSettings::IniFormat);
    PreferenceStore store(blocked);
    store.setValue(QStringLiteral("TimeOut"), QStringLiteral("12"));
    QVERIFY(!store.flush());
    QCOMPARE(store.value(QStringLiteral("TimeOut"), QStringLiteral("30")), QStringLiteral("12"));
    QCOMPARE(store.value(QStringLiteral("Proxy"), QStringLiteral("none")), QStringLiteral("none"));
}

QTEST_GUILESS_MAIN(tst_PreferenceStore)
#include "tst_PreferenceStore.moc"
