// Where the time and memory of a catalogue load go: the engine file's share and the request-data
// file's (its parse and one look-up per engine), and the peak memory of a load. The load against
// a fixed floor is bench_catalogue_floor's.
#include "catalogue/EngineCatalogue.h"
#include "core/ProfileFile.h"

#include "Median.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr int kEngines = 10000;

struct Files {
    QTemporaryDir dir;
    QString engines;
    QString requests;

    Files()
    {
        engines = dir.filePath(QStringLiteral("engqvr.dat"));
        requests = dir.filePath(QStringLiteral("catqvr.dat"));
        QByteArray e;
        QByteArray r;
        const char *types[] = {"engine", "directory", "news", "freelinks"};
        const char *catTypes[] = {"Y", "F", "N", "y"};
        for (int i = 0; i < kEngines; ++i) {
            const QByteArray name = "Engine " + QByteArray::number(i);
            e += '"' + name + "\",\"UK\",\"" + types[i % 4] + "\",\"" + catTypes[i % 4]
                + "\",\"POST\",\"http://127.0.0.1/submit/" + QByteArray::number(i)
                + "\",\"url=<URL>&title=<TITLE>&email=<EMAIL>&desc=<DESCRIPTION>&cat=<CATEGORY>"
                  "\"\r\n";
            r += '[' + name + "]\r\nArts=arts-" + QByteArray::number(i) + "\r\nBusiness=biz-"
                + QByteArray::number(i) + "\r\nOther=other-" + QByteArray::number(i)
                + "\r\nBusiness Site=web\r\n\r\n";
        }
        e += "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
        r += "[Free For All Links]\r\nArts=ffa\r\nOther=ffa-other\r\n";
        write(engines, e);
        write(requests, r);
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the benchmark files");
    }
};

Files &files()
{
    static Files f;
    return f;
}

// Argument 0: the real request-data file; 1: a missing one, which leaves the engine file's share.
void BM_LoadEngines(benchmark::State &state)
{
    Files &f = files();
    const QString requests =
        state.range(0) == 0 ? f.requests : f.requests + QStringLiteral(".missing");
    EngineCatalogue catalogue;
    // The list's sorted view, as the main window has it once its engine tab has shown.
    catalogue.list().proxy();
    for (auto _ : state) {
        clearProfileCache();
        const bool ok = catalogue.loadEngines(f.engines, requests, QStringLiteral("Arts"),
                                              QStringLiteral("Business Site"));
        if (!ok || catalogue.catalogueCount() != kEngines)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(catalogue.catalogueCount());
    }
}
BENCHMARK(BM_LoadEngines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The part of a load that is the request-data file: one cold parse, then one look-up per engine.
void BM_RequestDataLookups(benchmark::State &state)
{
    Files &f = files();
    const int lookups = int(state.range(0));
    for (auto _ : state) {
        clearProfileCache();
        for (int i = 0; i < lookups; ++i) {
            benchmark::DoNotOptimize(readProfileString(
                f.requests, QStringLiteral("Engine %1").arg(i), QStringLiteral("Arts")));
        }
    }
}
BENCHMARK(BM_RequestDataLookups)->Arg(1)->Arg(kEngines)->Unit(benchmark::kMillisecond);

// Kilobytes of the process's peak resident memory; writing 5 to clear_refs starts it afresh.
long residentKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The peak memory of one load over the memory before it, in a child process of its own so that
// nothing freed earlier is reused unseen. The catalogue is the engine data file's; requests is
// the request-data file (which may be missing).
double loadPeakBytes(const QString &engines, const QString &requests)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        const long before = residentKb("VmRSS:");
        bool ok = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        {
            EngineCatalogue catalogue;
            // The list's sorted view, as the main window has it once its engine tab has shown.
            catalogue.list().proxy();
            clearProfileCache();
            ok = ok
                && catalogue.loadEngines(engines, requests, QStringLiteral("Arts"),
                                         QStringLiteral("Business Site"));
        }
        const double peak = ok ? double(residentKb("VmHWM:") - before) * 1024 : -1;
        (void)!::write(pipeFds[1], &peak, sizeof peak);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    double peak = -1;
    if (pid < 0 || ::read(pipeFds[0], &peak, sizeof peak) != sizeof peak)
        peak = -1;
    ::close(pipeFds[0]);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    return peak;
}

// Argument 0: ordinary records, about 50 MB, with their request-data file; 1: a million tiny
// records, about 19 MB, without one. memory_ratio is the median of the load's peak memory over
// the engine file's size, the goal at most 4.
void BM_LoadPeakMemory(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString engines = dir.filePath(QStringLiteral("engqvr.dat"));
    const QString requests = dir.filePath(QStringLiteral("catqvr.dat"));
    {
        QByteArray e;
        QByteArray r;
        if (state.range(0) == 0) {
            for (int i = 0; e.size() < 50 * 1000 * 1000; ++i) {
                const QByteArray n = QByteArray::number(i);
                e += "\"Engine " + n
                    + "\",\"United Kingdom\",\"directory\",\"Y\",\"POST\","
                      "\"http://127.0.0.1/directory/submit.cgi?site="
                    + n
                    + "\","
                      "\"url=<URL>&title=<TITLE>&email=<EMAIL>&name=<NAME>&desc=<DESCRIPTION>&cat=<"
                      "CATEGORY>\"\r\n";
                if (i % 10 == 0)
                    r += "[Engine " + n + "]\r\nArts=arts-" + n + "\r\nOther=other\r\n\r\n";
            }
        } else {
            for (int i = 0; i < 1000000; ++i)
                e += "e" + QByteArray::number(i).rightJustified(7, '0') + ",,,,g,a,d\r\n";
        }
        Files::write(engines, e);
        if (!r.isEmpty())
            Files::write(requests, r);
    }
    const double fileBytes = double(QFileInfo(engines).size());
    std::vector<double> ratios;
    for (auto _ : state) {
        const double peak = loadPeakBytes(engines, requests);
        if (peak < 0) {
            state.SkipWithError("the load in the child process failed");
            return;
        }
        ratios.push_back(peak / fileBytes);
    }
    state.counters["memory_ratio"] = median(ratios);
    state.counters["file_MB"] = fileBytes / 1e6;
}
BENCHMARK(BM_LoadPeakMemory)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
