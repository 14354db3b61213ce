// The catalogue load against a floor that only finds where the fields and request-data lines
// of the two files start and end (bench/floors/CatalogueFloor.h). In one process, the load as
// the wizard's forward step makes it (category values looked up) and the floor take turns at
// 10,000 and 100,000 engines (goal at 10,000: at most 4); the load's cost per engine at 100,000
// and 1,000,000 over that at 10,000 (goal: at most 1.2); and as whole processes,
// `quorvane-cli preview --engines 'Engine 0'` over 100,000 engines minus the same over one
// engine, against the floor as a program minus the same over one engine.
#include "app/clsMain.h"
#include "core/ProfileFile.h"

#include "BenchMain.h"
#include "CatalogueHome.h"
#include "ProcessPairs.h"
#include "floors/CatalogueFloor.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPairs = 15;

void report(benchmark::State &state, const ProcessPairs::Pairs &pairs, bool times = true)
{
    if (!pairs.fault.empty()) {
        state.SkipWithError(pairs.fault.c_str());
        return;
    }
    const ProcessPairs::Figure f = ProcessPairs::figureOf(pairs.ratios);
    state.counters["ratio_median"] = f.median;
    state.counters["ratio_min"] = f.min;
    state.counters["ratio_max"] = f.max;
    if (!times)
        return;
    state.counters["A_ms"] = ProcessPairs::figureOf(pairs.a).median * 1e3;
    state.counters["B_ms"] = ProcessPairs::figureOf(pairs.b).median * 1e3;
}

// The core over a home, loading as the forward step does: the request-data file read afresh.
struct Loader {
    explicit Loader(const CatalogueHome &home)
        : settings(QString::fromStdString(home.scratch("bench.conf")), QSettings::IniFormat)
        , core(QString::fromStdString(home.data()), settings)
    {
        // The list's sorted view, as the main window has it once its engine tab has shown.
        core.catalogue().list().proxy();
    }

    double load(int engines, std::string &fault)
    {
        const Clock::time_point t0 = Clock::now();
        clearProfileCache();
        const bool ok = core.loadEngines(QStringLiteral("Arts"), QStringLiteral("Business Site"));
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!ok || core.catalogue().catalogueCount() != engines)
            fault = "the load gave " + std::to_string(core.catalogue().catalogueCount())
                + " engines, " + std::to_string(engines) + " expected";
        return seconds;
    }

    QSettings settings;
    clsMain core;
};

double floorSeconds(const CatalogueHome &home, int engines, std::string &fault)
{
    const Clock::time_point t0 = Clock::now();
    CatalogueFloor floor;
    const bool ok = floor.run(home.data());
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Seven fields a record and the end record.
    if (!ok || floor.fieldBounds.size() / 2 != size_t(engines + 1) * 7)
        fault = "the floor found " + std::to_string(floor.fieldBounds.size() / 2) + " fields";
    return seconds;
}

void BM_LoadToByteFloor(benchmark::State &state)
{
    const int engines = int(state.range(0));
    CatalogueHome home(engines);
    Loader loader(home);
    for (auto _ : state) {
        report(state,
               ProcessPairs::inTurn(
                   kPairs, [&](std::string &fault) { return loader.load(engines, fault); },
                   [&](std::string &fault) { return floorSeconds(home, engines, fault); }));
    }
}
BENCHMARK(BM_LoadToByteFloor)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Seconds of one load in a child process of its own, after one load to warm it up, so that
// what one size leaves in the allocator does not slow the other.
double loadInChild(const CatalogueHome &home, int engines, std::string &fault)
{
    int fds[2];
    if (pipe(fds) != 0) {
        fault = "no pipe";
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Loader loader(home);
        std::string childFault;
        loader.load(engines, childFault);
        double seconds = loader.load(engines, childFault);
        if (!childFault.empty())
            seconds = -1;
        (void)!write(fds[1], &seconds, sizeof seconds);
        _exit(0);
    }
    close(fds[1]);
    double seconds = -1;
    if (pid < 0 || read(fds[0], &seconds, sizeof seconds) != sizeof seconds || seconds < 0)
        fault = "the load of " + std::to_string(engines) + " engines failed in its child";
    close(fds[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return seconds;
}

// Cost per engine at range(0) engines over that at 10,000, the two loads taking turns.
void BM_LoadCostPerEngine(benchmark::State &state)
{
    const int engines = int(state.range(0));
    constexpr int kBase = 10000;
    CatalogueHome home(engines);
    CatalogueHome base(kBase);
    for (auto _ : state) {
        ProcessPairs::Pairs pairs = ProcessPairs::inTurn(
            engines >= 1000000 ? 11 : kPairs,
            [&](std::string &fault) { return loadInChild(home, engines, fault) / engines; },
            [&](std::string &fault) { return loadInChild(base, kBase, fault) / kBase; });
        report(state, pairs, false);
        state.counters["A_ns_per_engine"] = ProcessPairs::figureOf(pairs.a).median * 1e9;
        state.counters["B_ns_per_engine"] = ProcessPairs::figureOf(pairs.b).median * 1e9;
    }
}
BENCHMARK(BM_LoadCostPerEngine)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

double previewSeconds(const CatalogueHome &home, std::string &fault)
{
    ProcessPairs::Child child;
    child.argv = {QUORVANE_CLI, "preview", home.session(), "--engines", "Engine 0"};
    child.env = home.env();
    child.stderrPath = home.scratch("preview.err");
    const ProcessPairs::Outcome out = ProcessPairs::run(child);
    fault = out.fault;
    return out.seconds;
}

double floorProgramSeconds(const CatalogueHome &home, std::string &fault)
{
    ProcessPairs::Child child;
    child.argv = {QUORVANE_CATALOGUE_FLOOR, home.data()};
    child.stderrPath = home.scratch("floor.err");
    const ProcessPairs::Outcome out = ProcessPairs::run(child);
    fault = out.fault;
    return out.seconds;
}

void BM_PreviewProcessToFloorProgram(benchmark::State &state)
{
    CatalogueHome many(100000);
    CatalogueHome one(1);
    for (auto _ : state) {
        report(state,
               ProcessPairs::inTurn(
                   kPairs,
                   [&](std::string &fault) {
                       const double m = previewSeconds(many, fault);
                       return fault.empty() ? m - previewSeconds(one, fault) : m;
                   },
                   [&](std::string &fault) {
                       const double m = floorProgramSeconds(many, fault);
                       return fault.empty() ? m - floorProgramSeconds(one, fault) : m;
                   }));
    }
}
BENCHMARK(BM_PreviewProcessToFloorProgram)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ProcessPairs::pinToOneCore();
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
