// The ledger as whole processes, both sides pinned to one core and run in turn A B A B after a
// warm-up; the figure is the median of the per-pair ratios, with their min and max.
// - Writing 10,000 decided engines: the program's ledger writer against a bare program
//   inserting the same rows with the SQLite C library in batches of the same size (goal 1.3x),
//   each into a new folder.
// - History with 100,000 submissions of one page: the History window searching it, shown and
//   filled, against a bare QSqlQueryModel over the same question in a view (goal 1.5x).
#include "ledger/Ledger.h"
#include "ledger/LedgerWriter.h"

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
#include <functional>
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

constexpr int kHistoryRows = 100000;
const char *const kPage = "https://www.site.example/";

// Seconds the program took, start to exit, with these arguments after the program's name.
double timeProcess(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral("taskset"),
                  QStringList {QStringLiteral("-c"), pinnedCore(), program} + arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return double(clock.nsecsElapsed()) / 1e9;
}

// Seconds the program took writing kRows into a new ledger.
double timeOne(const QString &program)
{
    QTemporaryDir dir;
    return timeProcess(program, {dir.path(), QString::number(kRows)});
}

// Pairs A B after a warm-up; prints and keeps the figure.
void comparePairs(benchmark::State &state, const char *what, double goal,
                  const std::function<double()> &a, const std::function<double()> &b)
{
    a();
    b();
    std::vector<double> ratios;
    std::vector<double> as;
    std::vector<double> bs;
    for (int pair = 0; pair < kPairs; ++pair) {
        as.push_back(a());
        bs.push_back(b());
        ratios.push_back(as.back() / bs.back());
    }
    state.counters["ratio_median"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    std::printf("%s: median ratio %.3f (min %.3f, max %.3f) over %d pairs; program %.1f ms, "
                "floor %.1f ms; goal <= %.1f\n",
                what, median(ratios), state.counters["ratio_min"].value,
                state.counters["ratio_max"].value, kPairs, median(as) * 1000, median(bs) * 1000,
                goal);
}

void BM_LedgerWriteAgainstSqlite(benchmark::State &state)
{
    for (auto _ : state) {
        comparePairs(
            state, "Ledger write of 10,000 decided engines", 1.3,
            [] { return timeOne(QStringLiteral(QUORVANE_LEDGER_CHILD)); },
            [] { return timeOne(QStringLiteral(QUORVANE_LEDGER_FLOOR)); });
    }
}
BENCHMARK(BM_LedgerWriteAgainstSqlite)->Iterations(1)->Unit(benchmark::kSecond);

void BM_HistoryAgainstQueryModel(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        Ledger ledger(dir.path() + u'/');
        LedgerRun run;
        run.startedAt = QDateTime::currentDateTimeUtc();
        run.siteUrl = QString::fromLatin1(kPage);
        LedgerWriter writer(ledger, run);
        RunRecordEntry entry;
        entry.method = QStringLiteral("GET");
        entry.httpStatus = 202;
        entry.reason = QStringLiteral("Accepted");
        entry.outcome = RunRecordEntry::kSuccess;
        for (int i = 0; i < kHistoryRows; ++i) {
            entry.engine = QStringLiteral("Engine %1").arg(i % 500);
            writer.add(entry);
        }
        writer.finish();
    }
    const QStringList arguments {dir.path(), QString::fromLatin1(kPage)};
    for (auto _ : state) {
        comparePairs(
            state, "History of 100,000 submissions", 1.5,
            [&] { return timeProcess(QStringLiteral(QUORVANE_HISTORY_CHILD), arguments); },
            [&] { return timeProcess(QStringLiteral(QUORVANE_HISTORY_FLOOR), arguments); });
    }
}
BENCHMARK(BM_HistoryAgainstQueryModel)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
