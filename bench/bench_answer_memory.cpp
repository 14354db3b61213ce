// The memory a run takes to read, test and write one answer of 100 MB: the engine's answer
// comes in through the HTTP client, is taken a chunk at a time, tested for the failure words
// and, being clean, written to the answer page.
//
// Each measurement is a fresh child process of this program, so that nothing of an earlier
// measurement (or of the server, which stays here) counts. The child makes one small run first,
// so the HTTP client's own set-up is behind it, then sets its peak back to what it holds now and
// runs the engine with the large answer. The growth of its peak resident memory over the answer's
// size is the multiple reported; the answer page it wrote is checked against the answer.
//
// Two whole copies are the floor: the client's body, whose pieces are freed as they are taken
// but stay with the allocator, and the joined answer text.

#include "core/Inet.h"
#include "profile/SiteProfile.h"
#include "submit/AnswerPage.h"
#include "submit/EncodedProfile.h"
#include "submit/SubmissionRun.h"
#include "submit/SubmitData.h"

#include "BenchMain.h"
#include "HttpServing.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr qint64 kAnswerSize = qint64(100) * 1024 * 1024;
constexpr char kChildFlag[] = "--answer-child";

// A clean answer page of exactly `size` bytes: markup and text without any failure word.
std::string cleanAnswer(qint64 size)
{
    const std::string line = "<p>Entry of the listing: your site was added to the category.</p>\n";
    std::string out;
    out.reserve(size_t(size));
    out = "<html><body>\n";
    while (qint64(out.size() + line.size()) <= size - 15)
        out += line;
    out.append(size_t(size - 15 - qint64(out.size())), ' ');
    out += "</body></html>\n";
    return out;
}

// HTTP/1.1 on 127.0.0.1 from a thread of its own. "/small" is a short page; "/length" the large
// answer with its length announced, "/chunked" the same answer in chunked framing.
class AnswerServer
{
public:
    AnswerServer()
        : m_large(cleanAnswer(kAnswerSize))
    {
        m_listener.start([this] { loop(); });
    }

    AnswerServer(const AnswerServer &) = delete;
    AnswerServer &operator=(const AnswerServer &) = delete;

    quint16 port() const { return m_listener.port(); }
    const std::string &large() const { return m_large; }

private:
    // One connection at a time: the child is the only client.
    void loop()
    {
        for (;;) {
            pollfd fds[2] = {{m_listener.wakeFd(), POLLIN, 0}, {m_listener.listenFd(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[0].revents != 0)
                return;
            const int fd = ::accept4(m_listener.listenFd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            serve(fd);
            ::close(fd);
        }
    }

    void serve(int fd)
    {
        std::string input;
        char buffer[16 * 1024];
        for (;;) {
            size_t headEnd = input.find("\r\n\r\n");
            while (headEnd == std::string::npos) {
                pollfd fds[2] = {{m_listener.wakeFd(), POLLIN, 0}, {fd, POLLIN, 0}};
                if (::poll(fds, 2, -1) < 0 || fds[0].revents != 0)
                    return;
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0)
                    return;
                input.append(buffer, size_t(got));
                headEnd = input.find("\r\n\r\n");
            }
            const size_t targetStart = input.find(' ') + 1;
            const std::string target =
                input.substr(targetStart, input.find(' ', targetStart) - targetStart);
            input.erase(0, headEnd + 4);
            if (!answer(fd, target.substr(0, target.find('?'))))
                return;
        }
    }

    bool answer(int fd, const std::string &path)
    {
        using HttpServing::sendAll;
        if (path == "/small") {
            static const std::string page =
                HttpServing::okAnswer("<html><body>Your site was added.</body></html>\n");
            return sendAll(fd, page);
        }
        if (path == "/length") {
            return sendAll(fd, HttpServing::okHead(m_large.size())) && sendAll(fd, m_large);
        }
        if (path == "/chunked") {
            if (!sendAll(fd,
                         "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: "
                         "chunked\r\n\r\n"))
                return false;
            constexpr size_t kPiece = 64 * 1024;
            for (size_t at = 0; at < m_large.size(); at += kPiece) {
                const size_t n = std::min(kPiece, m_large.size() - at);
                char size[32];
                std::snprintf(size, sizeof size, "%zx\r\n", n);
                if (!sendAll(fd, size) || !sendAll(fd, m_large.data() + at, n)
                    || !sendAll(fd, "\r\n"))
                    return false;
            }
            return sendAll(fd, "0\r\n\r\n");
        }
        return sendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }

    const std::string m_large;
    LoopbackListener m_listener {16}; // last: its thread stops first
};

AnswerServer &server()
{
    static AnswerServer s;
    return s;
}

// Kilobytes of a "VmRSS:" or "VmHWM:" line of /proc/self/status; -1 when there is none.
qint64 statusKb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name(field);
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the peak count again from what the process holds now.
bool resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// One run over one engine, as the status window starts it.
bool runEngine(Inet &inet, const QString &action, const QString &answerFile, const QString &dataDir)
{
    AnswerPage page(inet);
    page.setAnswerFile(answerFile);
    SubmissionRun run(inet, page);
    EngineRecord engine;
    engine.EngineName = QStringLiteral("Large Engine");
    engine.Method = QStringLiteral("GET");
    engine.Action = action;
    engine.EngineData = QStringLiteral("url=<url>&title=<title>");
    SiteProfile site;
    site.Title = QStringLiteral("Garden Tools");
    site.URL = QStringLiteral("http://127.0.0.1/garden/");
    SubmitDataFiles files;
    files.requestDataFile = dataDir + QStringLiteral("/catqvr.dat");
    files.countryFile = dataDir + QStringLiteral("/coundata.qvr");

    QEventLoop loop;
    QObject::connect(&run, &SubmissionRun::runEnded, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(300000);
    run.start({engine}, setWebDetails(site), files);
    if (!run.isEnded())
        loop.exec();
    return run.isEnded() && run.results().nSuccessCount == 1;
}

// The child: prints "<peak growth in bytes> <seconds> <answer page size>" on success.
int childMain(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    QCoreApplication app(argc, argv);
    const QString port = QString::fromLatin1(argv[2]);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // The system's proxy settings, which the run follows, must not take it off the loopback.
    if (!loopbackStaysDirect(port.toUShort()))
        return 7;
    const QString path = QString::fromLatin1(argv[3]);
    const QString dataDir = QString::fromLocal8Bit(argv[4]);
    const QString answerFile = dataDir + QStringLiteral("/qvrtemp.html");
    Inet inet;
    if (!runEngine(inet, base + QStringLiteral("/small"), answerFile, dataDir))
        return 3;
    if (!resetPeak())
        return 4;
    const qint64 beforeKb = statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    if (!runEngine(inet, base + path, answerFile, dataDir))
        return 5;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const qint64 peakKb = statusKb("VmHWM:");
    if (beforeKb < 0 || peakKb < 0)
        return 6;
    std::printf("%lld %.6f %lld\n", static_cast<long long>((peakKb - beforeKb) * 1024), seconds,
                static_cast<long long>(QFileInfo(answerFile).size()));
    return 0;
}

struct ChildResult {
    qint64 growth = 0;
    double seconds = 0;
    qint64 written = 0;
    int status = -1;
};

ChildResult runChild(const char *path, const QString &dataDir)
{
    ChildResult result;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string self = "/proc/self/exe";
    std::string flag = kChildFlag;
    std::string port = std::to_string(server().port());
    std::string target = path;
    std::string dir = QFile::encodeName(dataDir).toStdString();
    char *argv[] = {self.data(), flag.data(), port.data(), target.data(), dir.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; spawned == 0 && (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    ::close(out[0]);
    if (spawned != 0)
        return result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    long long growth = 0;
    long long written = 0;
    if (result.status == 0
        && std::sscanf(text.c_str(), "%lld %lf %lld", &growth, &result.seconds, &written) == 3) {
        result.growth = growth;
        result.written = written;
    } else if (result.status == 0) {
        result.status = 101;
    }
    return result;
}

bool pageHoldsAnswer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray page = file.readAll();
    const std::string &answer = server().large();
    return page.size() == qsizetype(answer.size()) + 2 && page.endsWith("\r\n")
        && std::memcmp(page.constData(), answer.data(), answer.size()) == 0;
}

// Argument 0: the length is announced; 1: chunked framing, so the client cannot size its
// buffer up front. The time is the child's run over the large answer.
void BM_AnswerMemory(benchmark::State &state)
{
    const char *path = state.range(0) == 0 ? "/length" : "/chunked";
    QTemporaryDir dir;
    server();
    qint64 worst = 0;
    for (auto _ : state) {
        const ChildResult r = runChild(path, dir.path());
        if (r.status != 0) {
            state.SkipWithError(
                ("the measuring child failed with status " + std::to_string(r.status)).c_str());
            return;
        }
        // A clean answer is written as it came, followed by CR LF.
        if (r.written != kAnswerSize + 2
            || !pageHoldsAnswer(dir.filePath(QStringLiteral("qvrtemp.html")))) {
            state.SkipWithError("the answer page does not hold the answer");
            return;
        }
        worst = std::max(worst, r.growth);
        state.SetIterationTime(r.seconds);
    }
    state.counters["answer_mb"] = double(kAnswerSize) / (1024.0 * 1024.0);
    state.counters["peak_growth_mb"] = double(worst) / (1024.0 * 1024.0);
    state.counters["multiple"] = double(worst) / double(kAnswerSize);
}
BENCHMARK(BM_AnswerMemory)
    ->ArgName("chunked")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0)
        return childMain(argc, argv);
    return runBenchmarks(argc, argv);
}
