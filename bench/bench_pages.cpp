// quorvane-cli pages listing a 50,000-URL sitemap of about 10 MB from a local file, against
// a bare program (bench_pages_floor) that reads the same file, passes QXmlStreamReader over it
// keeping only <loc> and <lastmod>, and prints them the same way; and the same for the gzip
// form of the file, where the floor inflates it with zlib first. Both are whole processes,
// started in turn A B A B on one core (taskset), their output going to /dev/null. ratio is the
// median of the per-pair ratios (min and max beside it); peak_ratio is the program's largest
// resident size over the sitemap's uncompressed size, and reading_ratio the same for what the
// reading adds to the program listing a one-page sitemap (start_ms, start_mb: the libraries,
// mapped from their files, are most of the resident size before any reading). The peaks are
// taken in runs of their own through bench/peak/peak_rss.c, the largest of kPeakRuns: a child of
// the bench itself would count the bench's resident pages as its own.
#include "BenchMain.h"
#include "Median.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

constexpr int kPages = 50000;
constexpr int kPairs = 15;
constexpr int kPeakRuns = 3;

struct Measure {
    double seconds = 0;
    double peakMb = 0;
};

// One process run to its end with its output thrown away: its wall time and largest resident
// size.
Measure runProcess(const QStringList &arguments)
{
    std::vector<QByteArray> bytes;
    for (const QString &a : arguments)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", argv[0]);
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s ended with status %d", argv[0], status);
    return Measure {seconds, double(usage.ru_maxrss) / 1024.0};
}

// The largest peak resident size, in MB, of kPeakRuns runs of a program, each measured by
// peak_rss from outside the bench.
double peakMbOf(const QStringList &arguments, const QString &peakFile)
{
    double peak = 0;
    for (int run = 0; run < kPeakRuns; ++run) {
        runProcess(QStringList {QStringLiteral(QUORVANE_PEAK_RSS), peakFile} + arguments);
        QFile file(peakFile);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("no peak written to %s", qPrintable(peakFile));
        peak = std::max(peak, file.readAll().trimmed().toDouble() / 1024.0);
    }
    return peak;
}

// The last core this process may run on: every process of the bench runs there.
QString benchCore()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    int core = 0;
    for (int i = 0; i < CPU_SETSIZE; ++i) {
        if (CPU_ISSET(i, &set))
            core = i;
    }
    return QString::number(core);
}

QByteArray sitemap()
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (int i = 0; i < kPages; ++i)
        out += "  <url>\n    <loc>https://www.site.example/section-" + QByteArray::number(i % 97)
            + "/article-" + QByteArray::number(i) + "-about-gardens-and-the-seasons</loc>\n"
            + "    <lastmod>2026-12-" + QByteArray::number(10 + i % 18)
            + "T10:00:00+00:00</lastmod>\n    <changefreq>weekly</changefreq>\n"
              "    <priority>0.5</priority>\n  </url>\n";
    return out + "</urlset>\n";
}

QByteArray gzipped(const QByteArray &bytes)
{
    z_stream z {};
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(bytes.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void BM_PagesAgainstBareReader(benchmark::State &state)
{
    const bool gzip = state.range(0) != 0;
    QTemporaryDir dir;
    const QByteArray plain = sitemap();
    const QString file =
        dir.filePath(gzip ? QStringLiteral("sitemap.xml.gz") : QStringLiteral("sitemap.xml"));
    write(file, gzip ? gzipped(plain) : plain);
    const QString session = dir.filePath(QStringLiteral("site.qvr"));
    write(session, "[Web Site Info]\r\nURL=https://www.site.example/\r\n");
    // A home of its own: the program's data directory and settings are made there.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));

    const QStringList pin {QStringLiteral("taskset"), QStringLiteral("-c"), benchCore()};
    const QStringList program = pin
        + QStringList {QStringLiteral(QUORVANE_CLI), QStringLiteral("pages"), session,
                       QStringLiteral("--sitemap"), QUrl::fromLocalFile(file).toString()};
    const QStringList floor = pin + QStringList {QStringLiteral(QUORVANE_PAGES_FLOOR), file};
    const QString tiny = dir.filePath(QStringLiteral("one.xml"));
    write(tiny, "<urlset><url><loc>https://www.site.example/</loc></url></urlset>");
    const QStringList start = pin
        + QStringList {QStringLiteral(QUORVANE_CLI), QStringLiteral("pages"), session,
                       QStringLiteral("--sitemap"), QUrl::fromLocalFile(tiny).toString()};

    std::vector<double> ratios;
    std::vector<double> programSeconds;
    std::vector<double> floorSeconds;
    double peakMb = 0;
    double floorPeakMb = 0;
    Measure started;
    for (auto _ : state) {
        started = runProcess(start);
        runProcess(program); // warm-up: the file and both programs in the page cache
        runProcess(floor);
        for (int pair = 0; pair < kPairs; ++pair) {
            const Measure a = runProcess(program);
            const Measure b = runProcess(floor);
            ratios.push_back(a.seconds / b.seconds);
            programSeconds.push_back(a.seconds);
            floorSeconds.push_back(b.seconds);
        }
        const QString peakFile = dir.filePath(QStringLiteral("peak"));
        peakMb = peakMbOf(program, peakFile);
        floorPeakMb = peakMbOf(floor, peakFile);
        started.peakMb = peakMbOf(start, peakFile);
        state.SetIterationTime(median(programSeconds));
    }
    const double uncompressedMb = double(plain.size()) / (1024.0 * 1024.0);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["program_ms"] = median(programSeconds) * 1000.0;
    state.counters["floor_ms"] = median(floorSeconds) * 1000.0;
    state.counters["sitemap_mb"] = uncompressedMb;
    state.counters["peak_mb"] = peakMb;
    state.counters["peak_ratio"] = peakMb / uncompressedMb;
    state.counters["floor_peak_mb"] = floorPeakMb;
    state.counters["start_ms"] = started.seconds * 1000.0;
    state.counters["start_mb"] = started.peakMb;
    state.counters["reading_ratio"] = (peakMb - started.peakMb) / uncompressedMb;
}
BENCHMARK(BM_PagesAgainstBareReader)
    ->ArgName("gzip")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
