// Peak memory of `quorvane-cli preview SESSION --engines all` to /dev/null against the load
// alone: the same program over the same catalogue previewing one engine. 10,000 and 100,000
// engines; goal at most 1.2.
#include "BenchMain.h"
#include "CatalogueHome.h"
#include "ProcessPairs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// The peak is returned even when the run failed, so a caller must look at fault before using the
// number. Both sides differ only in the engines argument.
double previewPeakKb(const CatalogueHome &home, const char *engines, std::string &fault)
{
    ProcessPairs::Child child;
    child.argv = {QUORVANE_CLI, "preview", home.session(), "--engines", engines};
    child.env = home.env();
    child.stderrPath = home.scratch("preview.err");
    const ProcessPairs::Outcome out = ProcessPairs::run(child);
    fault = out.fault;
    return double(out.peakKb);
}

void BM_PreviewPeakToLoadPeak(benchmark::State &state)
{
    // Built once per catalogue size and shared by both sides, so each pair loads the same engines.
    CatalogueHome home(int(state.range(0)));
    for (auto _ : state) {
        // Both sides load the whole catalogue, so a ratio of 1.2 means previewing all engines
        // peaks 20% above previewing one.
        const ProcessPairs::Pairs pairs = ProcessPairs::inTurn(
            11, [&](std::string &f) { return previewPeakKb(home, "all", f); },
            [&](std::string &f) { return previewPeakKb(home, "Engine 0", f); });
        if (!pairs.fault.empty()) {
            state.SkipWithError(pairs.fault.c_str());
            return;
        }
        const ProcessPairs::Figure f = ProcessPairs::figureOf(pairs.ratios);
        state.counters["ratio_median"] = f.median;
        state.counters["ratio_min"] = f.min;
        state.counters["ratio_max"] = f.max;
        // The peaks are in kilobytes: 51200 becomes 50 MB.
        state.counters["preview_MB"] = ProcessPairs::figureOf(pairs.a).median / 1024;
        state.counters["load_MB"] = ProcessPairs::figureOf(pairs.b).median / 1024;
    }
}
// One iteration is enough because it already runs 11 pairs; the result is in the counters, not in
// the reported time.
BENCHMARK(BM_PreviewPeakToLoadPeak)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Child processes inherit the CPU affinity, so pinning here covers both sides.
    ProcessPairs::pinToOneCore();
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
