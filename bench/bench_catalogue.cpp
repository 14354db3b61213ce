// Loading a catalogue of 10,000 engines against the plain cost of reading its two files.
#include "catalogue/EngineCatalogue.h"
#include "core/FieldReader.h"
#include "core/ProfileFile.h"
#include "core/TextCodec.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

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
                + "\",\"url=<URL>&title=<TITLE>&email=<EMAIL>&desc=<DESCRIPTION>&cat=<CATEGORY>\"\r\n";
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

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Argument 0: the real request-data file; 1: a missing one, which leaves the engine file's share.
void BM_LoadEngines(benchmark::State &state)
{
    Files &f = files();
    const QString requests = state.range(0) == 0 ? f.requests : f.requests + QStringLiteral(".missing");
    EngineCatalogue catalogue;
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

// The floor: both files read and decoded, the engine file cut into fields, the request-data
// file into lines.
void BM_ReadAndSplit(benchmark::State &state)
{
    Files &f = files();
    for (auto _ : state) {
        const QString engines = TextCodec::decode(readAll(f.engines));
        const QString requests = TextCodec::decode(readAll(f.requests));
        QStringList fields;
        fields.reserve(kEngines * 7 + 7);
        FieldReader reader(engines);
        while (!reader.atEnd()) {
            auto field = reader.next();
            if (!field)
                break;
            fields.append(std::move(*field));
        }
        const QStringList lines = requests.split(QStringLiteral("\r\n"));
        benchmark::DoNotOptimize(fields.size());
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(BM_ReadAndSplit)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Both in one iteration, so that the ratio to the goal (at most 3) is read off one counter.
void BM_LoadToFloorRatio(benchmark::State &state)
{
    Files &f = files();
    EngineCatalogue catalogue;
    double load = 0;
    double floor = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        clearProfileCache();
        catalogue.loadEngines(f.engines, f.requests, QStringLiteral("Arts"),
                              QStringLiteral("Business Site"));
        auto t1 = std::chrono::steady_clock::now();
        const QString engines = TextCodec::decode(readAll(f.engines));
        const QString requests = TextCodec::decode(readAll(f.requests));
        QStringList fields;
        fields.reserve(kEngines * 7 + 7);
        FieldReader reader(engines);
        while (auto field = reader.next())
            fields.append(std::move(*field));
        const QStringList lines = requests.split(QStringLiteral("\r\n"));
        benchmark::DoNotOptimize(lines.size());
        auto t2 = std::chrono::steady_clock::now();
        load += std::chrono::duration<double>(t1 - t0).count();
        floor += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = floor > 0 ? load / floor : 0;
}
BENCHMARK(BM_LoadToFloorRatio)->Unit(benchmark::kMillisecond);
