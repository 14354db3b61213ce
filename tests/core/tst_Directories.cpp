/*
 * Checks the path helpers as plain text functions, and the creation and seeding of a data
 * directory on the real file system. The tests of getDataDirectory() work in the test mode
 * location of the standard paths, which is removed before the first test and after the last. The
 * seeding tests call seedDataDirectory() with temporary folders instead, so they can choose what
 * the bundle holds. Across them the rule is that seeding fills in missing files and leaves
 * existing ones alone.
 */
#include "Fixtures.h"
#include "core/Directories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

// The data and program directories and the seeding of a new data directory.
class tst_Directories : public QObject
{
    Q_OBJECT

private:
    // The expected location without its final separator, worked out separately from the code under
    // test. It depends on test mode being on already.
    QString dataLocation() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Quorvane");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // A folder left by an earlier run would fail the check that none exists yet. Test mode has
        // to be set first, or this would delete the user's own data.
        QDir(dataLocation()).removeRecursively();
    }

    void cleanupTestCase() { QDir(dataLocation()).removeRecursively(); }

    void trailingSeparator_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("expected");
        QTest::newRow("added") << "/home/u/x"
                               << "/home/u/x/";
        QTest::newRow("root stays") << "/"
                                    << "/";
        QTest::newRow("already there") << "/home/u/x/"
                                       << "/home/u/x/";
        // Blanks at the end are skipped when looking for a separator but stay in the result, so
        // this path is returned unchanged.
        QTest::newRow("trailing blanks passed over") << "/x/  "
                                                     << "/x/  ";
        // Here the last character before the blanks is not a separator, so one is added after
        // them: the blanks count as part of the name.
        QTest::newRow("blanks after a name") << "/x  "
                                             << "/x  /";
        // Adding a separator to an empty path would turn it into the root directory.
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("relative") << "data"
                                  << "data/";
    }

    void trailingSeparator()
    {
        QFETCH(QString, directory);
        QFETCH(QString, expected);
        QCOMPARE(Directories::withTrailingSeparator(directory), expected);
    }

    void programDirectory_data()
    {
        QTest::addColumn<QString>("dataDirectory");
        QTest::addColumn<QString>("expected");
        QTest::newRow("separator dropped") << "/a/b/"
                                           << "/a/b";
        // All separators at the end go, not just one.
        QTest::newRow("several separators") << "/a/b//"
                                            << "/a/b";
        // An empty result would name no directory, so the current one is written as a dot.
        QTest::newRow("empty is the current directory") << ""
                                                        << ".";
        // The root consists of nothing but its separator, which therefore has to stay.
        QTest::newRow("root stays") << "/"
                                    << "/";
    }

    void programDirectory()
    {
        QFETCH(QString, dataDirectory);
        QFETCH(QString, expected);
        QCOMPARE(Directories::programDirectory(dataDirectory), expected);
    }

    void dataDirectoryIsCreatedAndSeeded()
    {
        // Holds only while no earlier test calls getDataDirectory(), since that call creates the
        // folder. Qt Test runs the slots in the order they are declared.
        QVERIFY(!QFileInfo::exists(dataLocation()));
        const QString directory = Directories::getDataDirectory();
        QCOMPARE(directory, dataLocation() + u'/');
        QVERIFY(QFileInfo(directory).isDir());
        const QString bundle = Directories::bundledDataDirectory();
        // The category list comes from the engine data the offline update brings.
        for (const auto &[name, bundled] :
             {std::pair {"coundata.qvr", bundle + QStringLiteral("/coundata.qvr")},
              std::pair {"category.qvr", bundle + QStringLiteral("/enginedata/category.qvr")}}) {
            // Makes sure the source is there before the comparison, and prints its path if it is
            // not.
            QVERIFY2(QFileInfo::exists(bundled), qPrintable(bundled));
            QCOMPARE(Fixtures::readBytes(directory + QLatin1String(name)),
                     Fixtures::readBytes(bundled));
            // The user's copy has to accept changes whatever the permissions of the bundled file.
            QVERIFY(QFileInfo(directory + QLatin1String(name)).isWritable());
        }
        // A second call finds the folder and leaves its files alone.
        QVERIFY(Fixtures::writeBytes(directory + QStringLiteral("category.qvr"), "mine"));
        // Were the folder seeded afresh on each call, the changed category list would be
        // overwritten here.
        QCOMPARE(Directories::getDataDirectory(), directory);
        QCOMPARE(Fixtures::readBytes(directory + QStringLiteral("category.qvr")),
                 QByteArray("mine"));
    }

    void seedFromOwnBundle()
    {
        QTemporaryDir bundle;
        QTemporaryDir data;
        QVERIFY(bundle.isValid() && data.isValid());
        QVERIFY(Fixtures::writeBytes(bundle.filePath(QStringLiteral("coundata.qvr")),
                                     "[Country Name]\r\n"));
        QVERIFY(QDir(bundle.path()).mkdir(QStringLiteral("enginedata")));
        QVERIFY(Fixtures::writeBytes(bundle.filePath(QStringLiteral("enginedata/category.qvr")),
                                     "Arts\r\n"));
        // An engine data file that is not part of the seed; the last check of this test expects it
        // not to be copied.
        QVERIFY(
            Fixtures::writeBytes(bundle.filePath(QStringLiteral("enginedata/engqvr.dat")), "x"));
        // A decoy: the category list has to come from the enginedata folder, not from a file of
        // the same name at the top of the bundle.
        QVERIFY(
            Fixtures::writeBytes(bundle.filePath(QStringLiteral("category.qvr")), "not the seed"));
        // QFile::copy() carries permissions over, so a plain copy of this file would be read-only
        // too.
        QVERIFY(QFile::setPermissions(bundle.filePath(QStringLiteral("enginedata/category.qvr")),
                                      QFile::ReadOwner));
        // Already present before seeding, so the bundle's different contents must not replace it.
        QVERIFY(Fixtures::writeBytes(data.filePath(QStringLiteral("coundata.qvr")), "kept"));

        Directories::seedDataDirectory(data.path() + u'/', bundle.path());
        QCOMPARE(Fixtures::readBytes(data.filePath(QStringLiteral("coundata.qvr"))),
                 QByteArray("kept"));
        QCOMPARE(Fixtures::readBytes(data.filePath(QStringLiteral("category.qvr"))),
                 QByteArray("Arts\r\n"));
        // A copy of a read-only bundle file must stay writable for the user.
        QVERIFY(QFile::permissions(data.filePath(QStringLiteral("category.qvr")))
                & QFile::WriteOwner);
        // Seeding copies chosen files, not the whole enginedata folder.
        QVERIFY(!QFileInfo::exists(data.filePath(QStringLiteral("engqvr.dat"))));
    }

    void seedFromMissingBundle()
    {
        QTemporaryDir data;
        Directories::seedDataDirectory(data.path() + u'/',
                                       data.path() + QStringLiteral("/nothing"));
        // A missing bundle must leave no empty files behind, as a later seeding would take them
        // for the user's own and keep them.
        QVERIFY(QDir(data.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_Directories)
#include "tst_Directories.moc"
