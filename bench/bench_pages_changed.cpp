// "Changed only" over 50,000 pages against a ledger of 1,000,000 submissions, both sides whole
// processes pinned to one core, in turn A B A B after a warm-up: A is `quorvane-cli pages
// SESSION --list FILE --changed`, B is bench/floors/PagesChangedFloor.cpp, the same prepared
// query per page with the SQLite C library over the same index (the program asks one page at a
// time, so the floor does too). The ledger is made by the program (its tables and indexes, as
// it makes them), then filled once with the SQLite C library: 100,000 pages (the 50,000 listed
// and as many gone from the site) times 5 engines times 2 answers, in the order runs write them.
// Of the listed pages a quarter IndexNow never accepted, a quarter it accepted 30 days ago only,
// a quarter a day ago, and a quarter 2 days ago with a 429 after it; so half are changed. Both
// sides must print the same changed pages. The figure is the median of the per-pair ratios.
#include "BenchMain.h"
#include "PagesHome.h"
#include "ProcessPairs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kListed = 50000;
constexpr int kPages = 100000;
constexpr int kPairs = 11;
constexpr qint64 kDayMs = 24 * 3600 * 1000;
const char *const kEngines[] = {"IndexNow", "Bing", "Yandex", "Seznam.cz", "Naver"};

struct Answer {
    int status = 0;
    qint64 agoMs = 0;
};

// The older (round 0) and newer (round 1) answer of an engine for page i.
Answer answerOf(int i, int engine, int round)
{
    const int kind = engine == 0 ? i % 4 : 2;
    switch (kind) {
    case 0: // never accepted
        return {round == 0 ? 403 : 429, (round == 0 ? 30 : 1) * kDayMs};
    case 1: // accepted 30 days ago only
        return {round == 0 ? 200 : 403, (round == 0 ? 30 : 20) * kDayMs};
    case 2: // accepted a day ago
        return {round == 0 ? 202 : 200, (round == 0 ? 30 : 1) * kDayMs};
    default: // accepted 2 days ago, rate-limited since
        return {round == 0 ? 200 : 429, (round == 0 ? 2 : 1) * kDayMs};
    }
}

bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The program's empty ledger filled with the submissions of 2 * 5 runs of 100,000 pages each.
bool fill(const QString &path, std::string &fault)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        fault = "cannot open the ledger";
        return false;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    sqlite3_stmt *run = nullptr;
    sqlite3_stmt *row = nullptr;
    bool good = exec(db, "PRAGMA synchronous=OFF")
        && sqlite3_prepare_v2(db,
                              "INSERT INTO runs (started_at, ended_at, front_end, site_url,"
                              " engine_count) VALUES (?, ?, 'cli', 'https://www.site.example/', 1)",
                              -1, &run, nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(
               db,
               "INSERT INTO submissions (run_id, engine, method, address, url, lastmod,"
               " batch_size, outcome, http_status, reason, body_size, decided_at)"
               " VALUES (?, ?, 'JSON', ?, ?, '', 10000, ?, ?, ?, 870000, ?)",
               -1, &row, nullptr)
            == SQLITE_OK;
    for (int round = 0; good && round < 2; ++round) {
        for (int engine = 0; good && engine < 5; ++engine) {
            good = exec(db, "BEGIN");
            sqlite3_reset(run);
            sqlite3_bind_int64(run, 1, now - 40 * kDayMs);
            sqlite3_bind_int64(run, 2, now - 40 * kDayMs);
            good = good && sqlite3_step(run) == SQLITE_DONE;
            const sqlite3_int64 runId = sqlite3_last_insert_rowid(db);
            const std::string address =
                std::string("https://") + kEngines[engine] + ".example/indexnow";
            for (int i = 0; good && i < kPages; ++i) {
                const Answer a = answerOf(i, engine, round);
                const QByteArray url = PagesHome::page(i);
                const bool accepted = a.status == 200 || a.status == 202;
                const std::string reason =
                    (accepted ? "Accepted (" : "Refused (") + std::to_string(a.status) + ")";
                sqlite3_reset(row);
                sqlite3_bind_int64(row, 1, runId);
                sqlite3_bind_text(row, 2, kEngines[engine], -1, SQLITE_STATIC);
                sqlite3_bind_text(row, 3, address.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(row, 4, url.constData(), int(url.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(row, 5, accepted ? "Success" : "Unsuccess", -1, SQLITE_STATIC);
                sqlite3_bind_int(row, 6, a.status);
                sqlite3_bind_text(row, 7, reason.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(row, 8, now - a.agoMs + i % 1000);
                good = sqlite3_step(row) == SQLITE_DONE;
            }
            good = good && exec(db, "COMMIT");
        }
    }
    sqlite3_finalize(run);
    sqlite3_finalize(row);
    good = good && exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    if (!good)
        fault = std::string("cannot fill the ledger: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return good;
}

class ChangedBench
{
public:
    bool prepare(std::string &fault)
    {
        if (!m_home.prepare("http://127.0.0.1:9/indexnow", kListed)) {
            fault = "cannot make the home";
            return false;
        }
        const std::string session = QFile::encodeName(m_home.session()).toStdString();
        const std::string tiny = m_home.file("one.txt");
        Fixtures::writeBytes(QString::fromStdString(tiny), PagesHome::page(0) + '\n');
        // The program makes its ledger, then the bench fills it.
        const ProcessPairs::Outcome made =
            ProcessPairs::run(m_home.cli({"pages", session, "--list", tiny, "--changed"}));
        if (!made.ok()) {
            fault = "the ledger could not be made: " + made.fault;
            return false;
        }
        if (!fill(m_home.ledger(), fault))
            return false;
        const std::string list = QFile::encodeName(m_home.listFile()).toStdString();
        m_program = m_home.cli({"pages", session, "--list", list, "--changed"});
        m_program.stdoutPath = m_home.file("program-out");
        m_floor.argv = {QUORVANE_CHANGED_FLOOR, QFile::encodeName(m_home.ledger()).toStdString(),
                        list};
        m_floor.stdoutPath = m_home.file("floor-out");
        m_floor.stderrPath = m_home.file("floor-err");
        return true;
    }

    double program(std::string &fault) { return side(m_program, fault); }
    double floor(std::string &fault) { return side(m_floor, fault); }

private:
    // Runs a side; a fault unless it printed the changed pages the other printed.
    double side(const ProcessPairs::Child &child, std::string &fault)
    {
        const ProcessPairs::Outcome outcome = ProcessPairs::run(child);
        if (!outcome.ok()) {
            fault = outcome.fault;
            return 0;
        }
        const QByteArray out = Fixtures::readBytes(QString::fromStdString(child.stdoutPath));
        if (out.count('\n') != kListed / 2)
            fault = "printed " + std::to_string(out.count('\n')) + " changed pages, want "
                + std::to_string(kListed / 2);
        else if (!m_changed.isEmpty() && out != m_changed)
            fault = "printed other changed pages than the other side";
        m_changed = out;
        return outcome.seconds;
    }

    PagesHome m_home;
    ProcessPairs::Child m_program;
    ProcessPairs::Child m_floor;
    QByteArray m_changed;
};

void BM_ChangedAgainstSqlite(benchmark::State &state)
{
    ProcessPairs::pinToOneCore();
    ChangedBench bench;
    std::string fault;
    if (!bench.prepare(fault)) {
        state.SkipWithError(fault.c_str());
        return;
    }
    for (auto _ : state) {
        const ProcessPairs::Pairs pairs = ProcessPairs::inTurn(
            kPairs, [&](std::string &f) { return bench.program(f); },
            [&](std::string &f) { return bench.floor(f); });
        if (!pairs.fault.empty()) {
            state.SkipWithError(pairs.fault.c_str());
            return;
        }
        const ProcessPairs::Figure f = ProcessPairs::figureOf(pairs.ratios);
        const double a = ProcessPairs::figureOf(pairs.a).median;
        const double b = ProcessPairs::figureOf(pairs.b).median;
        state.counters["ratio"] = f.median;
        state.counters["ratio_min"] = f.min;
        state.counters["ratio_max"] = f.max;
        state.counters["program_ms"] = a * 1000;
        state.counters["floor_ms"] = b * 1000;
        std::printf("changed only, 50,000 pages, 1,000,000 submissions / SQLite per page: %.2fx "
                    "(%.2f-%.2f) over %d pairs; A %.1f ms, B %.1f ms\n",
                    f.median, f.min, f.max, kPairs, a * 1000, b * 1000);
        state.SetIterationTime(a);
    }
}
BENCHMARK(BM_ChangedAgainstSqlite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
