// Writing 10,000 decided engines to the ledger, as whole processes: the program's ledger writer
// against a bare program inserting the same rows with the SQLite C library in batches of the
// same size (the floor; goal <= 1.3x). Both run pinned to one core, in turn A B A B, each into a
// new folder; the figure is the median of the per-pair ratios, with their min and max.
#include "BenchMain.h"
#include "Median.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kPairs = 15;

// The last core this process may run on: both sides are pinned there.
QString pinnedCore()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int core = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int i = 0; i < CPU_SETSIZE; ++i) {
            if (CPU_ISSET(i, &set))
                core = i;
        }
    }
    return QString::number(core);
}

// Seconds the program took, start to exit, writing kRows into a new ledger.
double timeOne(const QString &program)
{
    QTemporaryDir dir;
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(
        QStringLiteral("taskset"),
        {QStringLiteral("-c"), pinnedCore(), program, dir.path(), QString::number(kRows)});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return double(clock.nsecsElapsed()) / 1e9;
}

void BM_LedgerWriteAgainstSqlite(benchmark::State &state)
{
    const QString ledger = QStringLiteral(QUORVANE_LEDGER_CHILD);
    const QString floor = QStringLiteral(QUORVANE_LEDGER_FLOOR);
    for (auto _ : state) {
        timeOne(ledger); // warm-up: both programs and their libraries in the page cache
        timeOne(floor);
        std::vector<double> ratios;
        std::vector<double> a;
        std::vector<double> b;
        for (int pair = 0; pair < kPairs; ++pair) {
            a.push_back(timeOne(ledger));
            b.push_back(timeOne(floor));
            ratios.push_back(a.back() / b.back());
        }
        state.counters["ratio_median"] = median(ratios);
        state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
        state.counters["ledger_ms"] = median(a) * 1000;
        state.counters["sqlite_ms"] = median(b) * 1000;
        std::printf("ledger write of %d rows: median ratio %.3f (min %.3f, max %.3f) over %d "
                    "pairs; ledger %.1f ms, bare SQLite %.1f ms; goal <= 1.3\n",
                    kRows, median(ratios), state.counters["ratio_min"].value,
                    state.counters["ratio_max"].value, kPairs, median(a) * 1000, median(b) * 1000);
    }
}
BENCHMARK(BM_LedgerWriteAgainstSqlite)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
