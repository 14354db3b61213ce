#include "OverwriteKit.h"
#include "core/AtomicFile.h"

#include <QStandardPaths>
#include <QTest>

// The whole-file writer over an existing file, on a disk with and without room.
class TestAtomicFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void writeOverExisting_data() { OverwriteKit::addRows(); }

    void writeOverExisting()
    {
        OverwriteKit::checkOverwrite(&AtomicFile::write, QStringLiteral("data.txt"),
                                     "old contents\r\n");
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_AtomicFile.moc"
