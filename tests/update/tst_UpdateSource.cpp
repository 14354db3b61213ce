/*
 * Follows the update's source from the stored setting to the written files. updateSource() turns
 * the setting into a base address, UpdateSource::stepUrl() turns base and step into the address of
 * one file, and EngineDataUpdate then runs on a local folder just as it does on a server. The last
 * test leaves the update aside and loads the sample catalogue, to make sure that it covers each
 * kind of engine and names only reserved hosts.
 */
#include "catalogue/EngineCatalogue.h"
#include "catalogue/EngineRecord.h"
#include "update/EngineDataUpdate.h"
#include "update/UpdateSource.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    // The marker text keeps a file that cannot be opened apart from one that is there but empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// In step order: 0, 1 and 2 in UpdateSource stand for these names.
const QStringList kFiles = {QStringLiteral("engqvr.dat"), QStringLiteral("catqvr.dat"),
                            QStringLiteral("category.qvr")};

} // namespace

// Where the update fetches from, the offline update from a folder and from the bundled data,
// and the sample catalogue.
class tst_UpdateSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void fromSettings_data();
    void fromSettings();
    void stepUrls_data();
    void stepUrls();
    void updateFromAFolder_data();
    void updateFromAFolder();
    void bundledDataIsComplete();
    void sampleEnginesLoadAndStayOffline();
};

void tst_UpdateSource::fromSettings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QUrl>("expected");

    const QString bundled = QStringLiteral("/opt/quorvane/data");
    QTest::newRow("empty") << QString() << QUrl::fromLocalFile(bundled);
    // A setting of nothing but spaces counts as empty and falls back to the bundled folder.
    QTest::newRow("blank") << QStringLiteral("  ") << QUrl::fromLocalFile(bundled);
    QTest::newRow("http base") << QStringLiteral("http://127.0.0.1:8080")
                               << QUrl("http://127.0.0.1:8080");
    QTest::newRow("https base") << QStringLiteral("https://update.example")
                                << QUrl("https://update.example");
    QTest::newRow("host only") << QStringLiteral("update.example:8080")
                               << QUrl("http://update.example:8080");
}

void tst_UpdateSource::fromSettings()
{
    QFETCH(QString, stored);
    QFETCH(QUrl, expected);

    QCOMPARE(updateSource(stored, QStringLiteral("/opt/quorvane/data")), expected);
}

void tst_UpdateSource::stepUrls_data()
{
    QTest::addColumn<QUrl>("base");
    QTest::addColumn<int>("step");
    QTest::addColumn<QUrl>("expected");
    QTest::addColumn<QString>("host");

    const QUrl server("http://127.0.0.1:8080");
    QTest::newRow("engines") << server << 0
                             << QUrl("http://127.0.0.1:8080/quorvane/enginedata/engqvr.dat")
                             << QStringLiteral("127.0.0.1");
    QTest::newRow("request data") << server << 1
                                  << QUrl("http://127.0.0.1:8080/quorvane/enginedata/catqvr.dat")
                                  << QStringLiteral("127.0.0.1");
    QTest::newRow("categories") << server << 2
                                << QUrl("http://127.0.0.1:8080/quorvane/enginedata/category.qvr")
                                << QStringLiteral("127.0.0.1");
    // The slash at the end of the base must not be doubled in the result.
    QTest::newRow("trailing slash") << QUrl("https://update.example/") << 0
                                    << QUrl("https://update.example/quorvane/enginedata/engqvr.dat")
                                    << QStringLiteral("update.example");
    // A folder in the base is kept, and the fixed path is added after it, not put in its place.
    QTest::newRow("base with a folder")
        << QUrl("http://update.example/mirror/") << 2
        << QUrl("http://update.example/mirror/quorvane/enginedata/category.qvr")
        << QStringLiteral("update.example");
    // In a local folder the files lie directly inside, without the "quorvane/enginedata" part a
    // server address gets. The host text is a fixed phrase, as a folder has no host.
    QTest::newRow("folder") << QUrl::fromLocalFile("/opt/q data") << 1
                            << QUrl::fromLocalFile("/opt/q data/catqvr.dat")
                            << QStringLiteral("local data");
    QTest::newRow("folder with slash")
        << QUrl::fromLocalFile("/opt/q/") << 2 << QUrl::fromLocalFile("/opt/q/category.qvr")
        << QStringLiteral("local data");
    // Steps run from 0 to 2, so 3 gives an empty address. The host name depends on the base alone
    // and is still there.
    QTest::newRow("no such step") << server << 3 << QUrl() << QStringLiteral("127.0.0.1");
}

void tst_UpdateSource::stepUrls()
{
    QFETCH(QUrl, base);
    QFETCH(int, step);
    QFETCH(QUrl, expected);
    QFETCH(QString, host);

    QCOMPARE(UpdateSource::stepUrl(base, step), expected);
    QCOMPARE(UpdateSource::hostName(base), host);
}

void tst_UpdateSource::updateFromAFolder_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::newRow("plain") << QStringLiteral("bundle");
    // Pasted into an address as it is, "#" would start a fragment and "%20" would turn into a
    // space, so the folder would not be found.
    QTest::newRow("characters an address escapes") << QStringLiteral("my data #1 %20");
}

// What a folder holds for each file; the engine data file as one the update takes.
static QByteArray contentsFrom(const QString &name)
{
    // The file's own name goes into its text, so files swapped on the way would fail the
    // comparison. For the engine data file the name becomes the first of seven fields, GET the
    // fifth and q the seventh, followed by an END record; without these the update would refuse
    // it.
    const QByteArray from = "from " + name.toLatin1();
    return name == QLatin1String("engqvr.dat") ? '"' + from + "\",,,,GET,,q\r\nEND,,,,,," : from;
}

void tst_UpdateSource::updateFromAFolder()
{
    QFETCH(QString, folderName);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folder = root.filePath(folderName);
    const QString data = root.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(data));
    for (const QString &name : kFiles) {
        // Closed by its destructor at the end of each turn, which writes out buffered bytes before
        // the update reads the file.
        QFile file(folder + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contentsFrom(name));
    }

    // Nothing is stored as a source, so updateSource() falls back to the folder given as the
    // bundled one.
    EngineDataUpdate update(updateSource(QString(), folder), data);
    QCOMPARE(update.label2Text(), QStringLiteral("Connecting to host: local data ....."));
    update.updateEngineData();
    QTRY_COMPARE(update.label1Text(), EngineDataUpdate::successMessage());
    for (const QString &name : kFiles)
        QCOMPARE(readAll(data + u'/' + name), contentsFrom(name) + "\r\n");
}

void tst_UpdateSource::bundledDataIsComplete()
{
    // A fresh install updates from the bundled folder.
    QTemporaryDir data;
    // The data directory starts out empty here: the update has to create the three files, not just
    // replace them.
    QVERIFY(data.isValid());
    const QString bundled = QStringLiteral(QUORVANE_SOURCE_DATA "/enginedata");
    EngineDataUpdate update(QUrl::fromLocalFile(bundled), data.path());
    update.updateEngineData();
    QTRY_COMPARE(update.label1Text(), EngineDataUpdate::successMessage());
    for (const QString &name : kFiles) {
        const QByteArray source = readAll(bundled + u'/' + name);
        // Checked before the comparison, so that a file absent from the bundled folder is reported
        // by its name.
        QVERIFY2(source != "<missing>", qPrintable(name));
        QCOMPARE(readAll(data.filePath(name)), source + "\r\n");
    }
}

void tst_UpdateSource::sampleEnginesLoadAndStayOffline()
{
    // The sample catalogue other tests load: every kind of engine, none of them reachable.
    const QString sample = QStringLiteral(QUORVANE_TEST_DATA "/sample");
    EngineCatalogue catalogue;
    QVERIFY(catalogue.loadEngines(sample + QStringLiteral("/engqvr.dat"),
                                  sample + QStringLiteral("/catqvr.dat"),
                                  QStringLiteral("Business"), QStringLiteral("General Interest")));
    // A lower bound only, so engines can be added to the sample without changing this test.
    QVERIFY(catalogue.catalogueCount() >= 12);

    QSet<QString> types;
    int withCategory = 0;
    for (int row = 0; row < catalogue.list().count(); ++row) {
        const EngineRecord &record = catalogue.list().recordAt(row);
        // Sample engines must never reach anyone: reserved example hosts only.
        const QUrl action(record.Action);
        // The ".example" ending is reserved and never given out as a real domain. A record with an
        // empty or relative address has no host and fails here as well.
        QVERIFY2(action.isValid() && action.host().endsWith(QLatin1String(".example")),
                 qPrintable(record.Action));
        types.insert(record.Type);
        if (!record.Category.isEmpty())
            ++withCategory;
    }
    // Compared as whole sets: a missing kind fails, and so does a fifth or misspelt one.
    QCOMPARE(types, (QSet<QString> {"engine", "directory", "news", "freelinks"}));
    QVERIFY(withCategory > 0);

    // Every "Y" engine and the free-for-all section name a value for "Other".
    const QString requests = sample + QStringLiteral("/catqvr.dat");
    for (int row = 0; row < catalogue.list().count(); ++row) {
        const EngineRecord &record = catalogue.list().recordAt(row);
        // Upper-cased first, so a record with a small "y" is held to the same rule.
        if (record.CatType.toUpper() == QLatin1String("Y"))
            QVERIFY2(!EngineCatalogue::getCategory(requests, record.EngineName,
                                                   QStringLiteral("No Such"))
                          .isEmpty(),
                     qPrintable(record.EngineName));
    }
    // This section is asked for by its own name because it is not reached through the "Y" engines
    // of the loop above.
    QVERIFY(!EngineCatalogue::getCategory(requests, QStringLiteral("Free For All Links"),
                                          QStringLiteral("No Such"))
                 .isEmpty());
}

QTEST_GUILESS_MAIN(tst_UpdateSource)
#include "tst_UpdateSource.moc"
