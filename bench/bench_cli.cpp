// What quorvane-cli asks of the core: check-catalogue over 1,000 loopback engines that each
// answer after 50 ms, with 8 and with 32 jobs, against the time the checks take when they truly
// run side by side (1,000 x 50 ms / jobs); and a preview of 10,000 engines against the catalogue
// load alone. Each round runs every side once, so the ratios are of sides measured together.
#include "app/clsMain.h"

#include "LoopbackListener.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCheckEngines = 1000;
constexpr int kDelayMs = 50;
constexpr int kPreviewEngines = 10000;

// HTTP/1.1 on 127.0.0.1 from a thread of its own: every request is answered kDelayMs after it
// arrived, many at once, on connections that stay open.
class SlowServer
{
public:
    SlowServer() { m_listener.start([this] { loop(); }); }
    quint16 port() const { return m_listener.port(); }

private:
    struct Connection {
        int fd = -1;
        std::string input;
        std::vector<Clock::time_point> due; // one per request read, in order
    };

    void loop()
    {
        static const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\nhello";
        std::vector<Connection> connections;
        std::vector<pollfd> fds;
        for (;;) {
            Clock::time_point next = Clock::time_point::max();
            for (const Connection &c : connections) {
                if (!c.due.empty())
                    next = std::min(next, c.due.front());
            }
            int timeout = -1;
            if (next != Clock::time_point::max())
                timeout = int(std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count() + 1));
            fds.clear();
            fds.push_back({m_listener.wakeFd(), POLLIN, 0});
            fds.push_back({m_listener.listenFd(), POLLIN, 0});
            for (const Connection &c : connections)
                fds.push_back({c.fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), timeout) < 0)
                continue;
            if (fds[0].revents != 0)
                break;
            const Clock::time_point now = Clock::now();
            for (size_t i = 0; i < connections.size(); ++i) {
                Connection &c = connections[i];
                if (fds[i + 2].revents != 0 && !read(c, now)) {
                    ::close(c.fd);
                    c.fd = -1;
                    continue;
                }
                while (!c.due.empty() && c.due.front() <= Clock::now()) {
                    c.due.erase(c.due.begin());
                    if (::send(c.fd, answer.data(), answer.size(), MSG_NOSIGNAL) != ssize_t(answer.size())) {
                        ::close(c.fd);
                        c.fd = -1;
                        break;
                    }
                }
            }
            std::erase_if(connections, [](const Connection &c) { return c.fd < 0; });
            if (fds[1].revents & POLLIN) {
                const int fd = ::accept4(m_listener.listenFd(), nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    const int one = 1;
                    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    connections.push_back({fd, {}, {}});
                }
            }
        }
        for (const Connection &c : connections)
            ::close(c.fd);
    }

    // GET requests without a body; false when the connection has ended.
    static bool read(Connection &c, Clock::time_point now)
    {
        char buffer[16 * 1024];
        const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (got == 0)
            return false;
        c.input.append(buffer, size_t(got));
        for (size_t end; (end = c.input.find("\r\n\r\n")) != std::string::npos;) {
            c.input.erase(0, end + 4);
            c.due.push_back(now + std::chrono::milliseconds(kDelayMs));
        }
        return true;
    }

    LoopbackListener m_listener{256}; // last: its thread stops first
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A data directory with `count` engines at base/<i>, and the core object over it.
struct Home {
    QTemporaryDir dir;
    QString data;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<clsMain> core;

    Home(int count, const QString &base)
    {
        data = dir.path() + u'/';
        QByteArray engines;
        QByteArray requests;
        for (int i = 0; i < count; ++i) {
            const QByteArray name = "Engine " + QByteArray::number(i);
            engines += '"' + name + "\",\"UK\",\"engine\",\"Y\",\"" + (i % 2 ? "GET" : "POST") + "\",\"" + base.toUtf8()
                + QByteArray::number(i) + "\",\"url=<url>&title=<title>&email=<email>&desc=<description>&cat=<category>&pw=<password>\"\r\n";
            requests += '[' + name + "]\r\nBusiness=biz-" + QByteArray::number(i) + "\r\nOther=other\r\n\r\n";
        }
        engines += "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
        writeFile(data + QStringLiteral("engqvr.dat"), engines);
        writeFile(data + QStringLiteral("catqvr.dat"), requests);
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("q.conf")), QSettings::IniFormat);
        settings->setValue(QStringLiteral("Preference/AccessType"), QStringLiteral("1"));
        settings->setValue(QStringLiteral("Preference/TimeOut"), QStringLiteral("30"));
        core = std::make_unique<clsMain>(data, *settings);
        core->readPreferences();
        core->display();
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds that one check-catalogue over the home's catalogue takes with this many jobs.
double checkSeconds(clsMain &core, int jobs)
{
    std::unique_ptr<CatalogueCheck> check = core.newCatalogueCheck(jobs);
    QEventLoop loop;
    QObject::connect(check.get(), &CatalogueCheck::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    const Clock::time_point start = Clock::now();
    check->start();
    loop.exec();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (int i = 0; i < check->count(); ++i) {
        if (check->result(i).verdict != CatalogueCheck::Verdict::Answering)
            qFatal("engine %d was not answering", i);
    }
    return seconds;
}

void BM_CheckCatalogueSideBySide(benchmark::State &state)
{
    static SlowServer server;
    Home home(kCheckEngines, QStringLiteral("http://127.0.0.1:%1/e/").arg(server.port()));
    if (!home.core->loadEngines(QString(), QString()))
        qFatal("cannot load the engines");
    std::vector<double> ratio8;
    std::vector<double> ratio32;
    for (auto _ : state) {
        for (int jobs : {8, 32}) {
            const double ideal = kCheckEngines * kDelayMs / 1000.0 / jobs;
            (jobs == 8 ? ratio8 : ratio32).push_back(checkSeconds(*home.core, jobs) / ideal);
        }
    }
    state.counters["jobs8_over_ideal"] = median(ratio8);
    state.counters["jobs32_over_ideal"] = median(ratio32);
}
BENCHMARK(BM_CheckCatalogueSideBySide)->Iterations(5)->Unit(benchmark::kSecond);

void BM_PreviewAgainstLoad(benchmark::State &state)
{
    Home home(kPreviewEngines, QStringLiteral("http://127.0.0.1:9/e/"));
    SiteProfile profile;
    profile.Title = QStringLiteral("Tom's Garden & Tools");
    profile.URL = QStringLiteral("http://www.site.example/garden/");
    profile.Email = QStringLiteral("tom@site.example");
    profile.Description = QStringLiteral("Tools and seeds for every garden, sent the same day.");
    profile.Category = QStringLiteral("Business");
    profile.WebType = QStringLiteral("Business Site");
    profile.Password = QStringLiteral("*****");
    std::vector<double> ratios;
    qint64 shown = 0;
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        if (!home.core->loadEngines(profile.Category, profile.WebType))
            qFatal("cannot load the engines");
        const Clock::time_point b = Clock::now();
        // What preview does: load, select every engine, build each request, print it.
        if (!home.core->loadEngines(profile.Category, profile.WebType))
            qFatal("cannot load the engines");
        const EngineList &catalogue = home.core->catalogue().list();
        QVector<EngineRecord> engines;
        engines.reserve(catalogue.count());
        for (int row = 0; row < catalogue.count(); ++row)
            engines.push_back(catalogue.recordAt(row));
        const QByteArray bytes = home.core->previewText(profile, engines, nullptr);
        const Clock::time_point c = Clock::now();
        shown += bytes.size();
        ratios.push_back(std::chrono::duration<double>(c - b).count() / std::chrono::duration<double>(b - a).count());
    }
    benchmark::DoNotOptimize(shown);
    state.counters["preview_over_load"] = median(ratios);
}
BENCHMARK(BM_PreviewAgainstLoad)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
