// Start-up as a user meets it: the program with 10,000 engines in its data directory, from the
// fork to its main window shown and the event loop's first turn (QUORVANE_EXIT_WHEN_SHOWN),
// against bench/floors/minimal_window, which links QtWidgets alone and shows one empty
// QMainWindow; offscreen to the end of the process, and under Xvfb from the fork to the
// window mapped. Goal for both: at most 1.5.
#include "BenchMain.h"
#include "CatalogueHome.h"
#include "ProcessPairs.h"
#include "XvfbWatch.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

constexpr int kPairs = 15;

ProcessPairs::Child program(const CatalogueHome &home)
{
    ProcessPairs::Child child;
    child.argv = {QUORVANE_PROGRAM};
    child.env = home.env();
    child.env.emplace("QUORVANE_EXIT_WHEN_SHOWN", "yes");
    child.stderrPath = home.scratch("program.err");
    return child;
}

ProcessPairs::Child minimalWindow(const CatalogueHome &home)
{
    ProcessPairs::Child child;
    child.argv = {QUORVANE_MINIMAL_WINDOW};
    child.env = home.env();
    child.stderrPath = home.scratch("minimal.err");
    return child;
}

void report(benchmark::State &state, const ProcessPairs::Pairs &pairs)
{
    if (!pairs.fault.empty()) {
        state.SkipWithError(pairs.fault.c_str());
        return;
    }
    const ProcessPairs::Figure f = ProcessPairs::figureOf(pairs.ratios);
    state.counters["ratio_median"] = f.median;
    state.counters["ratio_min"] = f.min;
    state.counters["ratio_max"] = f.max;
    state.counters["program_ms"] = ProcessPairs::figureOf(pairs.a).median * 1e3;
    state.counters["minimal_ms"] = ProcessPairs::figureOf(pairs.b).median * 1e3;
}

double offscreen(ProcessPairs::Child child, std::string &fault)
{
    child.env.insert_or_assign("QT_QPA_PLATFORM", std::string("offscreen"));
    const ProcessPairs::Outcome out = ProcessPairs::run(child);
    fault = out.fault;
    return out.seconds;
}

void BM_StartupOffscreen(benchmark::State &state)
{
    CatalogueHome home(10000);
    for (auto _ : state) {
        report(state,
               ProcessPairs::inTurn(
                   kPairs, [&](std::string &f) { return offscreen(program(home), f); },
                   [&](std::string &f) { return offscreen(minimalWindow(home), f); }));
    }
}
BENCHMARK(BM_StartupOffscreen)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StartupXvfbForkToMapped(benchmark::State &state)
{
    CatalogueHome home(10000);
    XvfbWatch x;
    if (!x.ready()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    for (auto _ : state) {
        report(state,
               ProcessPairs::inTurn(
                   kPairs, [&](std::string &f) { return x.forkToMapped(program(home), f); },
                   [&](std::string &f) { return x.forkToMapped(minimalWindow(home), f); }));
    }
}
BENCHMARK(BM_StartupXvfbForkToMapped)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ProcessPairs::pinToOneCore();
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
