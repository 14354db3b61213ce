// A submission run over 1,000 engines served on 127.0.0.1, against one curl process making the
// same 1,000 requests one after another on the same server.
//
// The server answers at once from a thread of its own with a fixed page of about 4 KB, so both
// clients wait on the same, cheap peer (BM_ServerFloor shows its cost on a bare socket). curl is
// given the exact addresses and bodies the run sends, in one configuration file. For GET it keeps
// its connection open from request to request as the run's HTTP client does; each POST of the
// run goes over a connection of its own, so curl sends its POSTs with "Connection: close" and
// opens a connection per POST too: the server counts the connections of each side. curl's
// start-up is inside its time, as making the run's objects is inside the run's. A third side
// makes the same requests in a bare libcurl loop (one easy handle, the run's connection rules):
// the part of the run's time that belongs to the HTTP stack rather than to the program.
//
// Run it on one core (taskset -c 3 bench_run): spread over cores, each side's every wait for the
// server costs the waking of a sleeping core, which varies with the machine's load by a factor
// of three and falls on the sides unequally.
//
// The answers of the main case hold a failure word: the run reads and tests each one but writes
// none, as curl writes nothing. A clean answer is also written to the answer page, a durable
// write of a file per engine that curl, writing to a file of its own, does not match; those
// cases are there to show that cost. The answer's 3000 ms on show is a timer the run does not
// wait for.

#include "core/Inet.h"
#include "submit/AnswerPage.h"
#include "submit/EncodedProfile.h"
#include "submit/FailureWords.h"
#include "submit/SubmissionRun.h"
#include "submit/SubmitData.h"
#include "submit/SubmitRequest.h"

#include "BenchMain.h"
#include "GardenSite.h"
#include "HttpServing.h"
#include "Median.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr int kEngines = 1000;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// An answer page of about 4 KB; the refused one holds a failure word near its end, so the
// failure-word test reads nearly all of it.
QByteArray answerPage(bool clean)
{
    QByteArray page = "<html><head><title>Listing</title></head><body>\n";
    for (int i = 0; i < 60; ++i)
        page +=
            "<p>Line " + QByteArray::number(i) + " of the listing page of this directory.</p>\n";
    page += clean ? "<p>Thank you, your site was added.</p>\n"
                  : "<p>Sorry, this site is listed already.</p>\n";
    page += "</body></html>\n";
    return page;
}

// HTTP/1.1 on 127.0.0.1 from a thread of its own: every request is answered at once, on a
// connection that stays open. Paths under "/c/" get the clean page, all others the refused one.
class QuickServer
{
public:
    QuickServer()
        : m_clean(response(answerPage(true)))
        , m_refused(response(answerPage(false)))
    {
        m_listener.start([this] { loop(); });
    }

    QuickServer(const QuickServer &) = delete;
    QuickServer &operator=(const QuickServer &) = delete;

    quint16 port() const { return m_listener.port(); }
    long requests() const { return m_requests.load(); }
    long connections() const { return m_connections.load(); }

private:
    using Connection = HttpServing::Connection;

    static std::string response(const QByteArray &body)
    {
        return HttpServing::okAnswer(std::string_view(body.constData(), size_t(body.size())));
    }

    void loop()
    {
        HttpServing::serveConnections<Connection>(
            m_listener, [this](Connection &c) { return serve(c); },
            [this](int fd) {
                ++m_connections;
                return Connection {fd, {}};
            });
    }

    // False when the connection has ended.
    bool serve(Connection &c)
    {
        if (!HttpServing::readAvailable(c.fd, c.input))
            return false;
        for (;;) {
            const size_t headEnd = c.input.find("\r\n\r\n");
            if (headEnd == std::string::npos)
                return true;
            std::string head = c.input.substr(0, headEnd);
            std::transform(head.begin(), head.end(), head.begin(),
                           [](unsigned char ch) { return char(std::tolower(ch)); });
            size_t bodyLength = 0;
            const size_t field = head.find("\r\ncontent-length:");
            if (field != std::string::npos)
                bodyLength = std::stoul(head.substr(field + 17));
            const size_t total = headEnd + 4 + bodyLength;
            if (c.input.size() < total)
                return true;
            const size_t target = head.find(' ') + 1;
            const std::string &answer = head.compare(target, 3, "/c/") == 0 ? m_clean : m_refused;
            // Counted before the answer goes out: a client that is done reads the count at once.
            ++m_requests;
            if (!HttpServing::sendAll(c.fd, answer))
                return false;
            c.input.erase(0, total);
            if (head.find("\r\nconnection: close") != std::string::npos)
                return false;
        }
    }

    const std::string m_clean;
    const std::string m_refused;
    std::atomic<long> m_requests {0};
    std::atomic<long> m_connections {0};
    LoopbackListener m_listener {64}; // last: its thread stops first
};

QuickServer &server()
{
    static QuickServer s;
    return s;
}

// One way of running the 1,000 engines: GET or POST, clean or refused answers.
struct Workload {
    QTemporaryDir dir;
    QVector<EngineRecord> engines;
    std::vector<SubmitRequest> requests; // as the run sends them
    EncodedProfile profile;
    SubmitDataFiles files;
    QString answerFile;
    QString curlConfig;
    bool clean = false;

    Workload(bool post, bool cleanAnswers)
        : clean(cleanAnswers)
    {
        profile = setWebDetails(gardenSite());
        files.requestDataFile = dir.filePath(QStringLiteral("catqvr.dat"));
        files.countryFile = dir.filePath(QStringLiteral("coundata.qvr"));
        answerFile = dir.filePath(QStringLiteral("qvrtemp.html"));
        // curl keeps a clean answer too: each one replaces the last in a file of its own.
        const QByteArray curlOutput = clean
            ? QFile::encodeName(dir.filePath(QStringLiteral("curl-answer.html")))
            : QByteArray("/dev/null");

        const QString base = QStringLiteral("http://127.0.0.1:%1/%2/")
                                 .arg(server().port())
                                 .arg(clean ? QStringLiteral("c") : QStringLiteral("r"));
        QByteArray config;
        for (int i = 0; i < kEngines; ++i) {
            EngineRecord e;
            e.EngineName = QStringLiteral("Engine %1").arg(i);
            e.Method = post ? QStringLiteral("POST") : QStringLiteral("GET");
            e.Action = base + QString::number(i);
            e.EngineData =
                QStringLiteral("url=<url>&title=<title>&keys=<keyword>&name=<name>&email=<email>"
                               "&desc=<description>&cat=<category>");
            e.Category = QStringLiteral("arts-%1").arg(i);
            engines.push_back(e);
            requests.push_back(
                buildSubmitRequest(e.Method, e.Action, getSubmitData(e, profile, files)));

            // GET addresses share one set of options; each POST body needs a set of its own.
            if (post && i > 0)
                config += "next\n";
            config += "url = \"" + requests.back().url.toUtf8() + "\"\n";
            if (post) {
                config += "data-binary = \"" + requests.back().body.toUtf8() + "\"\n";
                config += "header = \"Connection: close\"\n";
            }
            config += "output = \"" + curlOutput + "\"\n";
        }
        curlConfig = dir.filePath(QStringLiteral("curl.cfg"));
        QFile file(curlConfig);
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            qFatal("cannot write the curl configuration");
    }
};

Workload &workload(bool post, bool clean)
{
    static Workload w[2][2] = {{{false, false}, {false, true}}, {{true, false}, {true, true}}};
    return w[post ? 1 : 0][clean ? 1 : 0];
}

// Runs the event loop until done() is called, or for two minutes at most.
class Waiter
{
public:
    void done()
    {
        m_done = true;
        m_loop.quit();
    }

    bool wait()
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        guard.start(120000);
        if (!m_done)
            m_loop.exec();
        return m_done;
    }

private:
    QEventLoop m_loop;
    bool m_done = false;
};

// What one side did, for its time and for the message when it fell short.
struct Outcome {
    double seconds = 0;
    bool finished = false;
    long answered = 0; // requests the side counted as answered to its satisfaction
    QString detail;
};

// Each side is a function of its own, never inlined, so that a profiler tells them apart
// (valgrind's --toggle-collect takes their names).

// The whole run as the status window starts it, with the program's own settings (system proxy
// settings, no time-out, a clean answer shown for 3000 ms, which the run does not wait for);
// its time runs until runEnded().
[[gnu::noinline]] Outcome timeRun(const Workload &w)
{
    Outcome out;
    const Clock::time_point start = Clock::now();
    Inet inet;
    AnswerPage page(inet);
    page.setAnswerFile(w.answerFile);
    SubmissionRun run(inet, page);
    Waiter waiter;
    QObject::connect(&run, &SubmissionRun::runEnded, &run, [&waiter] { waiter.done(); });
    run.start(w.engines, w.profile, w.files);
    out.finished = waiter.wait();
    out.seconds = secondsSince(start);
    const RunResults &results = run.results();
    out.answered = results.nSuccessCount;
    out.detail = QStringLiteral("%1 successes, %2 failures%3; last failure: %4 %5")
                     .arg(results.nSuccessCount)
                     .arg(results.nFailureCount)
                     .arg(out.finished ? QString() : QStringLiteral(", the run never ended"))
                     .arg(inet.ResponseCode())
                     .arg(inet.ResponseInfo());
    return out;
}

// The same requests through the program's HTTP client alone, each answer read whole in chunks
// and the next request started from the completion, as the run does: the run's time less this
// is the program's own work per engine.
[[gnu::noinline]] Outcome timeInet(const Workload &w)
{
    Outcome out;
    const Clock::time_point start = Clock::now();
    Inet inet;
    Waiter waiter;
    size_t next = 0;
    long failed = 0;
    QString firstFailure;
    const auto send = [&] {
        while (next < w.requests.size()) {
            const SubmitRequest &r = w.requests[next++];
            QString error;
            if (inet.Execute(r.url, r.operation, r.body, &error))
                return;
            if (failed++ == 0)
                firstFailure = r.url + QStringLiteral(": ") + error;
        }
        waiter.done();
    };
    QObject::connect(&inet, &Inet::StateChanged, &inet, [&](int state) {
        if (state == Inet::icResponseCompleted) {
            qsizetype read = 0;
            for (QByteArray chunk = inet.GetChunk(1024); !chunk.isEmpty();
                 chunk = inet.GetChunk(1024))
                read += chunk.size();
            out.answered += read > 0 ? 1 : 0;
        } else if (state == Inet::icError) {
            if (failed++ == 0)
                firstFailure =
                    QStringLiteral("%1 %2").arg(inet.ResponseCode()).arg(inet.ResponseInfo());
        } else {
            return;
        }
        send();
    });
    send();
    out.finished = waiter.wait();
    out.seconds = secondsSince(start);
    out.detail = QStringLiteral("%1 answers, %2 failed; first failure: %3")
                     .arg(out.answered)
                     .arg(failed)
                     .arg(firstFailure.isEmpty() ? QStringLiteral("none") : firstFailure);
    return out;
}

size_t discardBody(char *, size_t size, size_t count, void *read)
{
    *static_cast<size_t *>(read) += size * count;
    return size * count;
}

// The same requests in a bare libcurl loop, one after another, each answer read whole: one easy
// handle, GETs over one connection, each POST over a connection of its own, as the run sends them.
[[gnu::noinline]] Outcome timeLibcurl(const Workload &w)
{
    Outcome out;
    const Clock::time_point start = Clock::now();
    CURL *easy = curl_easy_init();
    curl_slist *form =
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    form = curl_slist_append(form, "Expect:");
    size_t read = 0;
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discardBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &read);
    long failed = 0;
    QString firstFailure;
    for (const SubmitRequest &r : w.requests) {
        const QByteArray url = r.url.toUtf8();
        const QByteArray body = r.body.toUtf8();
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        const bool post = r.operation == QLatin1String("POST");
        if (post) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, form);
        }
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, post ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, post ? 1L : 0L);
        read = 0;
        const CURLcode result = curl_easy_perform(easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (result == CURLE_OK && status == 200 && read > 0) {
            ++out.answered;
        } else if (failed++ == 0) {
            firstFailure = QStringLiteral("%1: %2, status %3, %4 bytes")
                               .arg(r.url, QString::fromUtf8(curl_easy_strerror(result)))
                               .arg(status)
                               .arg(read);
        }
    }
    curl_slist_free_all(form);
    curl_easy_cleanup(easy);
    out.seconds = secondsSince(start);
    out.finished = true;
    out.detail = QStringLiteral("%1 answers, %2 failed; first failure: %3")
                     .arg(out.answered)
                     .arg(failed)
                     .arg(firstFailure.isEmpty() ? QStringLiteral("none") : firstFailure);
    return out;
}

Outcome timeCurl(const Workload &w)
{
    Outcome out;
    const QByteArray config = QFile::encodeName(w.curlConfig);
    char curl[] = "curl";
    char silent[] = "-s";
    char noProxy[] = "--noproxy";
    char all[] = "*";
    char fromFile[] = "-K";
    std::vector<char> configArg(config.constData(), config.constData() + config.size() + 1);
    char *argv[] = {curl, silent, noProxy, all, fromFile, configArg.data(), nullptr};

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0) {
        out.detail = QStringLiteral("curl could not be started");
        return out;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        out.detail = QStringLiteral("curl could not be waited for");
        return out;
    }
    out.seconds = secondsSince(start);
    out.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    out.answered = out.finished ? kEngines : 0;
    out.detail = WIFEXITED(status)
        ? QStringLiteral("curl exited with %1").arg(WEXITSTATUS(status))
        : QStringLiteral("curl ended by signal %1").arg(WTERMSIG(status));
    return out;
}

// Argument post: 0 GET, 1 POST. Argument clean: 0 answers with a failure word (read and tested,
// not written), 1 clean answers (also written to the answer page, and by curl to a file). The
// benchmark's time is the run's; curl and the bare libcurl loop make the same requests in the
// same iterations, the three taking turns in a rotating order so that a change in the machine's
// load falls on all of them; a fourth side is the program's HTTP client alone in a loop. ratio is
// the median over the rounds of run over curl, libcurl_ratio of run over the bare libcurl loop,
// client_libcurl_ratio of the client loop over the libcurl loop; a side that falls short says
// what it and the server saw.
void BM_RunAgainstCurl(benchmark::State &state)
{
    const bool post = state.range(0) == 1;
    const bool clean = state.range(1) == 1;
    Workload &w = workload(post, clean);
    QuickServer &s = server();
    enum { Run, Curl, Libcurl, Client, Sides };
    static const char *const names[Sides] = {"the run", "curl", "the libcurl loop",
                                             "the client loop"};
    std::vector<double> seconds[Sides];
    std::vector<double> curlRatios;
    std::vector<double> libcurlRatios;
    std::vector<double> clientRatios;
    long connections[Sides] = {};
    long iterations = 0;
    for (auto _ : state) {
        double round[Sides] = {};
        for (int turn = 0; turn < Sides; ++turn) {
            const int side = int((iterations + turn) % Sides);
            const long requestsBefore = s.requests();
            const long connectionsBefore = s.connections();
            const Outcome outcome = side == Run ? timeRun(w)
                : side == Curl                  ? timeCurl(w)
                : side == Libcurl               ? timeLibcurl(w)
                                                : timeInet(w);
            const long served = s.requests() - requestsBefore;
            if (!outcome.finished || outcome.answered != kEngines || served != kEngines) {
                const QString message =
                    QStringLiteral("%1 fell short in round %2: the server answered %3 "
                                   "of %4 requests; %5")
                        .arg(QLatin1String(names[side]))
                        .arg(iterations + 1)
                        .arg(served)
                        .arg(kEngines)
                        .arg(outcome.detail);
                state.SkipWithError(qPrintable(message));
                return;
            }
            connections[side] += s.connections() - connectionsBefore;
            round[side] = outcome.seconds;
            seconds[side].push_back(outcome.seconds);
        }
        curlRatios.push_back(round[Run] / round[Curl]);
        libcurlRatios.push_back(round[Run] / round[Libcurl]);
        clientRatios.push_back(round[Client] / round[Libcurl]);
        state.SetIterationTime(round[Run]);
        ++iterations;
    }
    if (iterations == 0)
        return;
    const auto perIteration = [&](double value) { return value / double(iterations); };
    state.counters["run_ms"] = median(seconds[Run]) * 1000.0;
    state.counters["curl_ms"] = median(seconds[Curl]) * 1000.0;
    state.counters["libcurl_ms"] = median(seconds[Libcurl]) * 1000.0;
    state.counters["ratio"] = median(curlRatios);
    state.counters["libcurl_ratio"] = median(libcurlRatios);
    state.counters["client_ms"] = median(seconds[Client]) * 1000.0;
    state.counters["client_libcurl_ratio"] = median(clientRatios);
    state.counters["run_conns"] = perIteration(double(connections[Run]));
    state.counters["curl_conns"] = perIteration(double(connections[Curl]));
    state.counters["libcurl_conns"] = perIteration(double(connections[Libcurl]));
}
BENCHMARK(BM_RunAgainstCurl)
    ->ArgNames({"post", "clean"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

// The floor set by the server and the loopback itself: the same 1,000 GET requests written
// and read back on one plain blocking socket.
void BM_ServerFloor(benchmark::State &state)
{
    const Workload &w = workload(false, false);
    std::vector<std::string> requests;
    for (const SubmitRequest &request : w.requests) {
        const QByteArray target = request.url.toUtf8().mid(request.url.indexOf(u'/', 7));
        requests.push_back(
            ("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").toStdString());
    }
    const std::string expectedEnd = "</body></html>\n";
    for (auto _ : state) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(server().port());
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            state.SkipWithError("cannot connect");
            return;
        }
        const long requestsBefore = server().requests();
        std::string input;
        char buffer[64 * 1024];
        size_t answered = 0;
        const auto whole = [&] {
            return input.size() >= expectedEnd.size()
                && input.compare(input.size() - expectedEnd.size(), expectedEnd.size(), expectedEnd)
                == 0;
        };
        for (const std::string &request : requests) {
            if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
                break;
            input.clear();
            while (!whole()) {
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                input.append(buffer, size_t(got));
            }
            if (!whole())
                break;
            ++answered;
        }
        ::close(fd);
        const long served = server().requests() - requestsBefore;
        if (answered != requests.size() || served != long(requests.size())) {
            const QString message =
                QStringLiteral(
                    "the bare socket read %1 whole answers of %2; the server answered %3")
                    .arg(answered)
                    .arg(requests.size())
                    .arg(served);
            state.SkipWithError(qPrintable(message));
            return;
        }
        benchmark::DoNotOptimize(input.size());
    }
}
BENCHMARK(BM_ServerFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (isGoodResults(answerPage(false)) || !isGoodResults(answerPage(true)))
        qFatal("the answer pages do not classify as intended");
    QCoreApplication app(argc, argv);
    keepToLoopback(server().port());
    return runBenchmarks(argc, argv);
}
