// A run as a user starts it, against two fixed floors, every side a process of its own timed from
// outside: A is `quorvane-cli run SESSION --engines all --password-from-env V --report-dir D`
// over a data directory of 1,000 engines served on 127.0.0.1; B1 is `curl -s -K cfg` making the
// same requests (the method, address and body `quorvane-cli preview` prints, one url/output pair
// per engine, answers to /dev/null); B2 is floors/blocking_curl.c, the same requests with blocking
// libcurl on one easy handle.
//
// Cases: GET with refused answers (the run writes no answer page), GET with clean answers (the
// run writes the answer page each time), POST with refused answers (the run opens a connection
// per POST, so curl sends "Connection: close" and the floor forbids reuse). The server counts
// requests, connections and a digest of what was asked: each side must show the same as the
// others, or the case fails with what the side and the server saw.
//
// The sides run in turn A B1 B2 over kPairs rounds after one warm-up round, all on one core (the
// benchmark pins itself, as `taskset -c N` would, when started on more). The figures are the
// median, min and max of the per-round ratios A / B1 and A / B2.

#include "submit/FailureWords.h"

#include "BenchMain.h"
#include "Fixtures.h"
#include "Median.h"
#include "RunPageServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

extern char **environ;

namespace {

constexpr int kEngines = 1000;
constexpr int kPairs = 11;
constexpr int kSideTimeoutMs = 120000;
const QByteArray kKey = "4f3c2b1a0e9d8c7b6a5f";
// The fields the program's client sends with every request; the floors send the same, so that
// every side's requests are the same bytes.
const QByteArray kAgent = "Quorvane/" QUORVANE_VERSION;
const QByteArray kEncoding = "gzip, deflate";

RunPageServer &server()
{
    static RunPageServer s;
    return s;
}

// What one side did: its time and what it and the server saw.
struct SideRun {
    double seconds = 0;
    int status = -1; // the exit status, -1 when it did not exit normally
    QByteArray out;
    QByteArray err;
    RunPageServer::Counts seen; // by the server during the side's run
    bool answerPage = false; // the run left an answer page
    bool hung = false; // killed after kSideTimeoutMs
};

// One case's home (data directory, settings, session), the requests the preview shows, and the
// floors' inputs made from them.
class RunHome
{
public:
    RunHome(bool post, bool clean)
        : m_post(post)
        , m_clean(clean)
    { }

    // False with what went wrong when the home or the preview could not be made.
    bool prepare(QString *error)
    {
        m_data = m_dir.filePath(QStringLiteral("data/Quorvane/"));
        const QByteArray home = QFile::encodeName(m_dir.path());
        m_environment = {"HOME=" + home, "PATH=/usr/bin:/bin", "XDG_DATA_HOME=" + home + "/data",
                         "XDG_CONFIG_HOME=" + home + "/config", "QV_BENCH_KEY=" + kKey};
        const QString config = m_dir.filePath(QStringLiteral("config/Quorvane/"));
        m_reports = m_dir.filePath(QStringLiteral("reports"));
        if (!QDir().mkpath(m_data) || !QDir().mkpath(config) || !QDir().mkpath(m_reports)
            || !Fixtures::copyBundledLists(m_data)) {
            *error = QStringLiteral("cannot make the data directory");
            return false;
        }
        QByteArray engines;
        const QByteArray base =
            "http://127.0.0.1:" + QByteArray::number(server().port()) + (m_clean ? "/c/" : "/r/");
        const QByteArray data = m_post
            ? "url=<url>&title=<title>&email=<email>&desc=<description>&key=<password>"
            : "url=<url>&key=<password>";
        for (int i = 0; i < kEngines; ++i)
            engines += "\"Engine " + QByteArray::number(i) + "\",\"UK\",\"engine\",\"N\",\""
                + (m_post ? "POST" : "GET") + "\",\"" + base + QByteArray::number(i)
                + "/indexnow\",\"" + data + "\"\r\n";
        engines += "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
        m_session = m_dir.filePath(QStringLiteral("site.qvr"));
        if (!Fixtures::writeBytes(m_data + QStringLiteral("engqvr.dat"), engines)
            || !Fixtures::writeBytes(m_data + QStringLiteral("catqvr.dat"), "\r\n")
            || !Fixtures::writeBytes(config + QStringLiteral("Quorvane.conf"),
                                     "[Preference]\nAccessType=1\nTimeOut=30\n")
            || !Fixtures::writeBytes(
                m_session,
                "[Web Site Info]\r\nTitle=Tom & Jerry's Site\r\nURL=http://www.site.example/\r\n"
                "Keyword=cats, mice\r\nCategory=Business\r\nYourName=Ann Lee Smith\r\n"
                "Email=ann@site.example\r\nCompany=Acme\r\nAddress=1 Main St\r\nCity=Town\r\n"
                "postcode=12345\r\nState=State\r\nCountry=Germany\r\nPhone=555\r\nFax=556\r\n"
                "Description=Cartoons\r\nWebType=Business Site\r\n")) {
            *error = QStringLiteral("cannot write the data files");
            return false;
        }
        const SideRun preview = run({QUORVANE_CLI, "preview", m_session.toUtf8()});
        if (preview.status != 0) {
            *error = QStringLiteral("the preview failed (%1): %2")
                         .arg(preview.status)
                         .arg(QString::fromUtf8(preview.err));
            return false;
        }
        return takeRequests(preview.out, error);
    }

    // The exit status of the child, or -1; one still running after kSideTimeoutMs is killed.
    static int waitFor(pid_t pid, bool *hung)
    {
        const int handle = int(::syscall(SYS_pidfd_open, pid, 0));
        if (handle >= 0) {
            pollfd done {handle, POLLIN, 0};
            if (::poll(&done, 1, kSideTimeoutMs) == 0) {
                *hung = true;
                ::kill(pid, SIGKILL);
            }
            ::close(handle);
        }
        int wait = 0;
        if (::waitpid(pid, &wait, 0) != pid || !WIFEXITED(wait))
            return -1;
        return WEXITSTATUS(wait);
    }

    // Runs a program in this home, standard input empty and the outputs kept.
    SideRun run(const std::vector<QByteArray> &arguments) const
    {
        const QByteArray out = QFile::encodeName(m_dir.filePath(QStringLiteral("stdout")));
        const QByteArray err = QFile::encodeName(m_dir.filePath(QStringLiteral("stderr")));
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&files, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<char *> argv;
        for (const QByteArray &argument : arguments)
            argv.push_back(const_cast<char *>(argument.constData()));
        argv.push_back(nullptr);
        std::vector<char *> env;
        for (const QByteArray &entry : m_environment)
            env.push_back(const_cast<char *>(entry.constData()));
        env.push_back(nullptr);

        SideRun side;
        const RunPageServer::Counts before = server().counts();
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), env.data()) == 0)
            side.status = waitFor(pid, &side.hung);
        side.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        posix_spawn_file_actions_destroy(&files);
        const RunPageServer::Counts after = server().counts();
        side.seen = {after.requests - before.requests, after.connections - before.connections,
                     after.digest - before.digest};
        side.out = Fixtures::readBytes(QFile::decodeName(out));
        side.err = Fixtures::readBytes(QFile::decodeName(err));
        return side;
    }

    // Without the ledger, the program leaves the history out (QUORVANE_NO_LEDGER); with it,
    // the history grows by the run, as a user's does.
    SideRun runProgram(bool ledger = true)
    {
        if (!ledger)
            m_environment.push_back("QUORVANE_NO_LEDGER=1");
        SideRun side =
            run({QUORVANE_CLI, "run", m_session.toUtf8(), "--engines", "all", "--password-from-env",
                 "QV_BENCH_KEY", "--report-dir", m_reports.toUtf8()});
        if (!ledger)
            m_environment.pop_back();
        // Each run adds a record and may leave the answer page: the next finds the data
        // directory as this one did.
        QDir(m_data + QStringLiteral("runs")).removeRecursively();
        side.answerPage = QFile::remove(m_data + QStringLiteral("qvrtemp.html"));
        return side;
    }
    SideRun runCurl() const { return run({CURL_PROGRAM, "-s", "-K", m_curlConfig.toUtf8()}); }
    SideRun runFloor() const
    {
        return run({BLOCKING_CURL_FLOOR, m_requestList.toUtf8(), kAgent, kEncoding});
    }

    // Empty when the side did its work as the program must: the exit status, the summary line
    // of a run, and the server's counts of requests, connections and what was asked.
    QString fault(const char *name, const SideRun &side, bool program) const
    {
        QStringList faults;
        if (side.hung)
            faults << QStringLiteral("still running after %1 s, killed").arg(kSideTimeoutMs / 1000);
        else if (side.status != 0)
            faults << QStringLiteral("exit status %1").arg(side.status);
        if (program) {
            // A 200 answer is a success either way; only a clean one is written as the page.
            const QByteArray summary = QByteArray::number(kEngines) + " succeeded, 0 failed.";
            if (!side.out.contains(summary))
                faults << QStringLiteral("no \"%1\" in its output").arg(QString::fromUtf8(summary));
            if (side.answerPage != m_clean)
                faults << (m_clean ? QStringLiteral("no answer page written")
                                   : QStringLiteral("a refused answer written as the page"));
        }
        const long wantConnections = m_post ? kEngines : 1;
        if (side.seen.requests != kEngines || side.seen.connections != wantConnections
            || side.seen.digest != m_digest)
            faults << QStringLiteral("the server saw %1 requests (want %2) over %3 connections "
                                     "(want %4), %5")
                          .arg(side.seen.requests)
                          .arg(kEngines)
                          .arg(side.seen.connections)
                          .arg(wantConnections)
                          .arg(side.seen.digest == m_digest
                                   ? QStringLiteral("the requests asked for")
                                   : QStringLiteral("other requests than the preview shows"));
        if (faults.isEmpty())
            return QString();
        return QStringLiteral("%1: %2; the end of its output: %3; of its standard error: %4")
            .arg(QString::fromLatin1(name), faults.join(QStringLiteral("; ")),
                 QString::fromUtf8(side.out.right(300)), QString::fromUtf8(side.err.right(300)));
    }

private:
    // The preview's requests, the password put back where it shows "*****", as the curl
    // configuration, the floor's list and the digest the server must see.
    bool takeRequests(const QByteArray &preview, QString *error)
    {
        QByteArray curl;
        QByteArray list;
        int count = 0;
        const QList<QByteArray> lines = preview.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QByteArray line = lines[i].trimmed().replace("*****", kKey);
            const bool post = line.startsWith("POST ");
            if (!post && !line.startsWith("GET "))
                continue;
            const QByteArray method = post ? "POST" : "GET";
            const QByteArray address = line.mid(method.size() + 1);
            QByteArray body;
            if (post) {
                const QByteArray next =
                    i + 1 < lines.size() ? lines[i + 1].trimmed().replace("*****", kKey) : "";
                if (!next.startsWith("body: "))
                    break;
                body = next.mid(6);
            }
            const qsizetype path = address.indexOf('/', 7);
            m_digest += RunPageServer::requestDigest(
                method.toStdString(), address.mid(path).toStdString(), body.toStdString(),
                kAgent.toLower().toStdString(), kEncoding.toStdString());
            // GETs share one set of options; each POST body needs a set of its own.
            if (post && count > 0)
                curl += "next\n";
            if (count == 0 || post)
                curl += "user-agent = \"" + kAgent + "\"\nheader = \"Accept-Encoding: " + kEncoding
                    + "\"\n";
            curl += "url = \"" + address + "\"\n";
            if (post)
                curl += "data-binary = \"" + body + "\"\nheader = \"Connection: close\"\n";
            curl += "output = \"/dev/null\"\n";
            list += method + ' ' + address + (post ? ' ' + body : QByteArray()) + '\n';
            ++count;
        }
        if (count != kEngines) {
            *error = QStringLiteral("the preview shows %1 requests of %2").arg(count).arg(kEngines);
            return false;
        }
        m_curlConfig = m_dir.filePath(QStringLiteral("curl.cfg"));
        m_requestList = m_dir.filePath(QStringLiteral("requests.txt"));
        if (!Fixtures::writeBytes(m_curlConfig, curl)
            || !Fixtures::writeBytes(m_requestList, list)) {
            *error = QStringLiteral("cannot write the floors' inputs");
            return false;
        }
        return true;
    }

    const bool m_post;
    const bool m_clean;
    QTemporaryDir m_dir;
    QString m_data;
    QString m_reports;
    QString m_session;
    QString m_curlConfig;
    QString m_requestList;
    std::uint64_t m_digest = 0;
    // The sides' whole environment: no proxy variable, the home's folders.
    std::vector<QByteArray> m_environment;
};

void setRatios(benchmark::State &state, const char *name, const std::vector<double> &ratios)
{
    state.counters[std::string(name) + "_median"] = median(ratios);
    state.counters[std::string(name) + "_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters[std::string(name) + "_max"] = *std::max_element(ratios.begin(), ratios.end());
}

void BM_RunAgainstFloors(benchmark::State &state)
{
    RunHome home(state.range(0) != 0, state.range(1) != 0);
    QString error;
    if (!home.prepare(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    // One round unmeasured: the files and programs in the page cache, the server's first
    // connection made.
    const auto round = [&home](SideRun &a, SideRun &b1, SideRun &b2) {
        a = home.runProgram();
        b1 = home.runCurl();
        b2 = home.runFloor();
        for (const QString &fault :
             {home.fault("quorvane-cli run", a, true), home.fault("curl -K", b1, false),
              home.fault("blocking libcurl floor", b2, false)}) {
            if (!fault.isEmpty())
                return fault;
        }
        return QString();
    };
    SideRun a, b1, b2;
    if (const QString fault = round(a, b1, b2); !fault.isEmpty()) {
        state.SkipWithError(qPrintable(fault));
        return;
    }
    std::vector<double> overCurl, overFloor, programMs, curlMs, floorMs;
    for (auto _ : state) {
        if (const QString fault = round(a, b1, b2); !fault.isEmpty()) {
            state.SkipWithError(qPrintable(fault));
            return;
        }
        state.SetIterationTime(a.seconds);
        overCurl.push_back(a.seconds / b1.seconds);
        overFloor.push_back(a.seconds / b2.seconds);
        programMs.push_back(a.seconds * 1000);
        curlMs.push_back(b1.seconds * 1000);
        floorMs.push_back(b2.seconds * 1000);
    }
    setRatios(state, "over_curl", overCurl);
    setRatios(state, "over_libcurl", overFloor);
    state.counters["run_ms"] = median(programMs);
    state.counters["curl_ms"] = median(curlMs);
    state.counters["libcurl_ms"] = median(floorMs);
}
BENCHMARK(BM_RunAgainstFloors)
    ->ArgNames({"post", "clean"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->UseManualTime()
    ->Iterations(kPairs)
    ->Unit(benchmark::kMillisecond);

// The same run with the ledger (A) and without it (B), in turn: the figures are the median,
// min and max of the per-round ratios A / B.
void BM_RunWithLedger(benchmark::State &state)
{
    RunHome home(false, state.range(0) != 0);
    QString error;
    if (!home.prepare(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const auto round = [&home](SideRun &a, SideRun &b) {
        a = home.runProgram(true);
        b = home.runProgram(false);
        for (const QString &fault : {home.fault("run with the ledger", a, true),
                                     home.fault("run without the ledger", b, true)}) {
            if (!fault.isEmpty())
                return fault;
        }
        return QString();
    };
    SideRun a, b;
    if (const QString fault = round(a, b); !fault.isEmpty()) {
        state.SkipWithError(qPrintable(fault));
        return;
    }
    std::vector<double> ratios, withMs, withoutMs;
    for (auto _ : state) {
        if (const QString fault = round(a, b); !fault.isEmpty()) {
            state.SkipWithError(qPrintable(fault));
            return;
        }
        state.SetIterationTime(a.seconds);
        ratios.push_back(a.seconds / b.seconds);
        withMs.push_back(a.seconds * 1000);
        withoutMs.push_back(b.seconds * 1000);
    }
    setRatios(state, "over_no_ledger", ratios);
    state.counters["with_ledger_ms"] = median(withMs);
    state.counters["without_ledger_ms"] = median(withoutMs);
}
BENCHMARK(BM_RunWithLedger)
    ->ArgNames({"clean"})
    ->Args({0})
    ->Args({1})
    ->UseManualTime()
    ->Iterations(kPairs)
    ->Unit(benchmark::kMillisecond);

// Every side on one core, as taskset would put them, unless the caller already chose one.
void pinToOneCore()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) <= 1)
        return;
    int last = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            last = cpu;
    }
    CPU_ZERO(&set);
    CPU_SET(last, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        qFatal("cannot pin the benchmark to one core");
    std::fprintf(stderr, "bench_run: every side on CPU %d\n", last);
}

} // namespace

int main(int argc, char **argv)
{
    if (isGoodResults(QByteArray::fromStdString(RunPageServer::page(false)))
        || !isGoodResults(QByteArray::fromStdString(RunPageServer::page(true))))
        qFatal("the answer pages do not classify as intended");
    pinToOneCore(); // before the server's thread starts, so that it shares the core
    QCoreApplication app(argc, argv);
    server();
    return runBenchmarks(argc, argv);
}
