// One side of the ledger benchmark, a whole process: the program's ledger writer given N
// decided engines, as a run gives them, into a new ledger in DIR.
#include "ledger/Ledger.h"
#include "ledger/LedgerWriter.h"

#include "LedgerRows.h"

#include <QCoreApplication>

// LedgerRows.h holds its own copy of the batch size, so a change to only one of the two numbers
// stops the build here.
static_assert(LedgerBenchRows::kBatch == LedgerWriter::kBatchRows);

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]) + u'/';
    // Text that is not a number gives 0: the loop then adds nothing and the run is still finished.
    const int count = std::atoi(argv[2]);
    Ledger ledger(dir);
    if (!ledger.isWritable())
        return 1;
    LedgerRun run;
    run.startedAt = QDateTime::currentDateTimeUtc();
    run.frontEnd = QStringLiteral("cli");
    run.siteUrl = QStringLiteral("https://www.site.example/");
    run.engineCount = count;
    // Declared outside the block because the lambda holds a reference to it and the exit status
    // reads it after the writer is gone.
    bool failed = false;
    {
        LedgerWriter writer(ledger, run);
        QObject::connect(&writer, &LedgerWriter::failed, &writer, [&failed] { failed = true; });
        // Every fifth row, from row 0, is a refusal: i = 5 gives status 403, "Forbidden", 45 ms
        // and an answer size of 120.
        for (int i = 0; i < count; ++i) {
            const LedgerBenchRows::Row r = LedgerBenchRows::row(i);
            RunRecordEntry entry;
            entry.engine = QString::fromStdString(r.engine);
            entry.method = QStringLiteral("GET");
            entry.address = QString::fromStdString(r.address);
            entry.outcome = r.success ? RunRecordEntry::kSuccess : RunRecordEntry::kUnsuccess;
            entry.httpStatus = r.status;
            entry.reason = r.success ? QStringLiteral("OK") : QStringLiteral("Forbidden");
            entry.failure = r.success ? QString() : QStringLiteral("HTTP status");
            entry.timeMs = 40 + i % 13;
            entry.answerSize = r.success ? 0 : 120;
            writer.add(entry);
        }
        // Called before the flag is read, so a failure signalled during this call still counts.
        writer.finish();
    }
    return failed ? 1 : 0;
}
