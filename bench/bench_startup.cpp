// Start-up as a user meets it: the program with 10,000 engines in its data directory, from the
// fork to its main window shown and the event loop's first turn (QUORVANE_EXIT_WHEN_SHOWN),
// against bench/floors/minimal_window, which links QtWidgets alone and shows one empty
// QMainWindow; offscreen to the end of the process, and under Xvfb from the fork to the
// window mapped. Goal for both: at most 1.5. Each also runs against
// bench/floors/same_form_window (same_form:1), a QtWidgets program showing the form the main
// window opens with: that figure is the program's own cost, the rest Qt's cost of the form.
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

// The floor the case names: the empty window, or the same form.
ProcessPairs::Child floorWindow(const CatalogueHome &home, const benchmark::State &state)
{
    ProcessPairs::Child child;
    child.argv = {state.range(0) != 0 ? QUORVANE_SAME_FORM_WINDOW : QUORVANE_MINIMAL_WINDOW};
    child.env = home.env();
    child.stderrPath = home.scratch("floor.err");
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
    state.counters["floor_ms"] = ProcessPairs::figureOf(pairs.b).median * 1e3;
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
                   [&](std::string &f) { return offscreen(floorWindow(home, state), f); }));
    }
}
BENCHMARK(BM_StartupOffscreen)
    ->ArgName("same_form")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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
                   [&](std::string &f) { return x.forkToMapped(floorWindow(home, state), f); }));
    }
}
BENCHMARK(BM_StartupXvfbForkToMapped)
    ->ArgName("same_form")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ProcessPairs::pinToOneCore();
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
