// The three files of an update replaced as one set, across a kill at any moment.
#include "Fixtures.h"
#include "FullDisk.h"
#include "KilledChild.h"
#include "update/DataFileSet.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Stage = DataFileSet::Stage;

namespace {

// Checks that three files are replaced as a whole or not at all, wherever the saving process dies.
// DataFileSet::save writes the new files aside, commits them with a journal and renames them into
// place; DataFileSet::finish completes a committed set or clears away an uncommitted one. The
// kills happen in a child process, so the test lives on, calls finish on what is left on disk and
// has verifySet compare it with kOld or kNew.
const DownloadedFile::Set kOld = {"\"Old engine\",\"US\"\r\n", "[Old]\r\n", "Old\r\n"};
const DownloadedFile::Set kNew = {"engines\r\n", "requests\r\n", "categories\r\n"};

// A hook that ends the child at one stage of one step.
DataFileSet::StageHook killAt(Stage stage, int step)
{
    // The values are captured by copy because the hook is called after killAt has returned. A pair
    // that is never reached leaves the child to run to its end.
    return [stage, step](Stage reached, int reachedStep) {
        if (reached == stage && reachedStep == step)
            KilledChild::killHere();
    };
}

} // namespace

class TestDataFileSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();

    void killedAtEachStage_data();
    void killedAtEachStage();
    void killedWhileFinishing_data();
    void killedWhileFinishing();
    void journalNamingNoSetIsDropped();
    void folderInAFilesPlace();
    void fullDisk_data() { FullDisk::addRows(); }
    void fullDisk();

private:
    // The data directory holds the whole of one set and nothing of the update beside it.
    void verifySet(const DownloadedFile::Set &set);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
};

void TestDataFileSet::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_data = m_dir->path() + u'/';
    for (int step = 0; step < UpdateSource::kStepCount; ++step)
        QVERIFY(Fixtures::writeBytes(m_data + UpdateSource::fileName(step), kOld[step]));
}

void TestDataFileSet::verifySet(const DownloadedFile::Set &set)
{
    for (int step = 0; step < UpdateSource::kStepCount; ++step)
        QCOMPARE(Fixtures::readBytes(m_data + UpdateSource::fileName(step)), set[step]);
    // An aside file or journal left behind shows up as an extra name. The expected names are
    // sorted because the steps begin with engqvr.dat, while the listing begins with category.qvr.
    QStringList names;
    for (int step = 0; step < UpdateSource::kStepCount; ++step)
        names << UpdateSource::fileName(step);
    names.sort();
    QCOMPARE(QDir(m_data).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
}

void TestDataFileSet::killedAtEachStage_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("newSet");
    // The journal divides the rows: a kill before it gives the old set, a kill from there on the
    // new one, even with no file renamed yet. Committed belongs to no single file and goes with
    // step -1.
    QTest::newRow("after engqvr.dat aside") << int(Stage::AsideWritten) << 0 << false;
    QTest::newRow("after catqvr.dat aside") << int(Stage::AsideWritten) << 1 << false;
    QTest::newRow("after category.qvr aside") << int(Stage::AsideWritten) << 2 << false;
    QTest::newRow("after the journal") << int(Stage::Committed) << -1 << true;
    QTest::newRow("after engqvr.dat renamed") << int(Stage::Renamed) << 0 << true;
    QTest::newRow("after catqvr.dat renamed") << int(Stage::Renamed) << 1 << true;
    QTest::newRow("after category.qvr renamed") << int(Stage::Renamed) << 2 << true;
    // Here -1 means no stage, so the hook never fires. finish then runs after a completed save and
    // must change nothing.
    QTest::newRow("not killed") << -1 << -1 << true;
}

void TestDataFileSet::killedAtEachStage()
{
    QFETCH(int, stage);
    QFETCH(int, step);
    QFETCH(bool, newSet);
    const KilledChild::End end = KilledChild::run(
        [&] { return DataFileSet::save(m_data, kNew, killAt(Stage(stage), step)); });
    if (end == KilledChild::End::Unsupported)
        QSKIP("no child processes on this system");
    QCOMPARE(end, stage < 0 ? KilledChild::End::Finished : KilledChild::End::Killed);

    // The next start, of either program.
    DataFileSet::finish(m_data);
    verifySet(newSet ? kNew : kOld);
}

void TestDataFileSet::killedWhileFinishing_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("after engqvr.dat renamed") << 0;
    QTest::newRow("after catqvr.dat renamed") << 1;
    QTest::newRow("after category.qvr renamed") << 2;
}

void TestDataFileSet::killedWhileFinishing()
{
    QFETCH(int, step);
    const auto committed = KilledChild::run(
        [&] { return DataFileSet::save(m_data, kNew, killAt(Stage::Committed, -1)); });
    if (committed == KilledChild::End::Unsupported)
        QSKIP("no child processes on this system");
    QCOMPARE(committed, KilledChild::End::Killed);
    // finish is itself killed partway and then run again. With step 1, engqvr.dat and catqvr.dat
    // are already in place and only category.qvr is still aside, so the last call must cope with
    // files that need no rename any more.
    QCOMPARE(KilledChild::run([&] {
                 DataFileSet::finish(m_data, killAt(Stage::Renamed, step));
                 return true;
             }),
             KilledChild::End::Killed);

    DataFileSet::finish(m_data);
    verifySet(kNew);
}

void TestDataFileSet::journalNamingNoSetIsDropped()
{
    // Aside files beside a journal this program did not write: nothing of them is taken.
    for (int step = 0; step < UpdateSource::kStepCount; ++step)
        QVERIFY(Fixtures::writeBytes(DataFileSet::asidePath(m_data, step), kNew[step]));
    // The aside files are complete, so only the journal's text keeps them out. verifySet also
    // wants them and the journal removed.
    QVERIFY(Fixtures::writeBytes(DataFileSet::journalPath(m_data), "../../etc/passwd\r\n"));
    DataFileSet::finish(m_data);
    verifySet(kOld);
}

void TestDataFileSet::folderInAFilesPlace()
{
    const QString last = m_data + UpdateSource::fileName(2);
    QVERIFY(QFile::remove(last));
    QVERIFY(QDir().mkdir(last));
    QVERIFY(!DataFileSet::save(m_data, kNew));
    for (int step = 0; step < 2; ++step)
        QCOMPARE(Fixtures::readBytes(m_data + UpdateSource::fileName(step)), kOld[step]);
    // A journal left here would mark the refused set as committed for the next finish.
    QVERIFY(!QFileInfo::exists(DataFileSet::journalPath(m_data)));
    QVERIFY(!QFileInfo::exists(DataFileSet::asidePath(m_data, 0)));
}

void TestDataFileSet::fullDisk()
{
    QFETCH(qint64, limit);
    QFETCH(int, size);
    QFETCH(FullDisk::Outcome, outcome);
    // The last file is the one that does not fit: the two before it are not put in place.
    const DownloadedFile::Set texts = {"engines\r\n", "requests\r\n", QByteArray(size, 'c')};

    const FullDisk::Outcome got =
        FullDisk::run(limit, [&] { return DataFileSet::save(m_data, texts); });
    if (got == FullDisk::Outcome::Unsupported)
        QSKIP("no file size limit on this system");
    QCOMPARE(got, outcome);
    // verifySet follows with no call to finish between, so a failed save must clear away its own
    // aside files.
    verifySet(outcome == FullDisk::Outcome::ReportedSuccess ? texts : kOld);
}

QTEST_GUILESS_MAIN(TestDataFileSet)
#include "tst_DataFileSet.moc"
