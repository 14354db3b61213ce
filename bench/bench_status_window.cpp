// The status window's cost over a run: a run of 1,000 engines on 127.0.0.1 followed in the
// status window (offscreen), against the same run through the core alone; and the memory the
// window's status list takes per row over a run of 10,000 engines.
//
// Both sides of the first case go through clsMain as the program does: the selection, the
// encoded profile, the run, "Submission done !" (answered at once) and report.html. The window
// side adds what the window does: the list view through its sort proxy, the pictures, the
// status bar and buttons on every change, the answer pane for each clean answer, the report
// view. The server answers at once from a thread of its own, so neither side pays for it in its
// event loop. Sides take turns within each iteration; ratio is window over core (medians).

#include "LoopbackListener.h"
#include "app/clsMain.h"
#include "ui/Prompt.h"
#include "ui/frmStatus.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <malloc.h>
#include <netinet/tcp.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// HTTP/1.1 GET on 127.0.0.1 from a thread of its own: every request gets the same small page at
// once, on a connection that stays open.
class InstantServer
{
public:
    explicit InstantServer(const QByteArray &page)
    {
        m_answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
            + std::to_string(page.size()) + "\r\n\r\n" + page.toStdString();
        m_listener.start([this] { loop(); });
    }

    quint16 port() const { return m_listener.port(); }
    long requests() const { return m_requests.load(); }

private:
    void loop()
    {
        std::vector<std::pair<int, std::string>> connections;
        std::vector<pollfd> fds;
        for (;;) {
            fds.assign({{m_listener.wakeFd(), POLLIN, 0}, {m_listener.listenFd(), POLLIN, 0}});
            for (const auto &c : connections)
                fds.push_back({c.first, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[0].revents != 0)
                break;
            for (size_t i = 0; i < connections.size(); ++i) {
                if (fds[i + 2].revents != 0 && !serve(connections[i].first, connections[i].second)) {
                    ::close(connections[i].first);
                    connections[i].first = -1;
                }
            }
            std::erase_if(connections, [](const auto &c) { return c.first < 0; });
            if (fds[1].revents & POLLIN) {
                const int fd = ::accept4(m_listener.listenFd(), nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    const int one = 1;
                    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    connections.emplace_back(fd, std::string());
                }
            }
        }
        for (const auto &c : connections)
            ::close(c.first);
    }

    // GET requests only: each ends with its blank line. False when the connection has ended.
    bool serve(int fd, std::string &input)
    {
        char buffer[16 * 1024];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (got == 0)
            return false;
        input.append(buffer, size_t(got));
        for (size_t end; (end = input.find("\r\n\r\n")) != std::string::npos;) {
            input.erase(0, end + 4);
            if (::send(fd, m_answer.data(), m_answer.size(), MSG_NOSIGNAL) != ssize_t(m_answer.size()))
                return false;
            ++m_requests;
        }
        return true;
    }

    std::string m_answer;
    std::atomic<long> m_requests{0};
    LoopbackListener m_listener{64};
};

InstantServer &server()
{
    static InstantServer s("<html><body><p>Thank you, your site was added.</p></body></html>\n");
    return s;
}

// A data directory with count engines and the core over it, loaded and ready to run.
struct Desk {
    explicit Desk(int count, const QString &action)
    {
        data = dir.path() + QStringLiteral("/data/");
        QDir().mkpath(data);
        QByteArray engines;
        for (int i = 0; i < count; ++i) {
            engines += "\"Engine " + QByteArray::number(i).rightJustified(5, '0') + "\",\"UK\",\"engine\",\"N\",\"GET\",\""
                + (action.isEmpty() ? QByteArray() : action.toUtf8() + QByteArray::number(i)) + "\",\"u=<url>&t=<title>\"\r\n";
        }
        QFile file(data + QStringLiteral("engqvr.dat"));
        if (!file.open(QIODevice::WriteOnly) || file.write(engines) != engines.size())
            qFatal("cannot write the engines");
        file.close();
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("Quorvane.conf")), QSettings::IniFormat);
        settings->setValue(QStringLiteral("Preference/AccessType"), QStringLiteral("1"));
        core = std::make_unique<clsMain>(data, *settings);
        core->readPreferences();
        core->display();
        if (!core->loadEngines(QStringLiteral("Business"), QStringLiteral("General Interest")))
            qFatal("cannot load the engines");
        profile.Title = QStringLiteral("Tom's Garden & Tools");
        profile.URL = QStringLiteral("http://127.0.0.1/garden/");
    }

    QTemporaryDir dir;
    QString data;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<clsMain> core;
    SiteProfile profile;
};

template <typename Pred>
bool runUntil(Pred pred, int timeoutMs = 60000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pred())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(0);
    loop.exec();
    return pred();
}

// The run followed in the status window, up to its report view.
bool windowRun(Desk &desk, double &seconds)
{
    desk.core->selection().selectAllEngines();
    const Clock::time_point start = Clock::now();
    bool ok = false;
    {
        frmStatus window(*desk.core);
        window.show();
        window.startRun(desk.profile);
        QWidget *report = window.findChild<QWidget *>(QStringLiteral("Frame1_1"));
        ok = runUntil([&] { return !report->isHidden(); });
        window.close();
    }
    seconds = secondsSince(start);
    return ok;
}

// The same run through the core alone: its end, the box, and the report written.
bool coreRun(Desk &desk, double &seconds)
{
    desk.core->selection().selectAllEngines();
    const Clock::time_point start = Clock::now();
    SubmissionRun &run = desk.core->startRun(desk.profile);
    bool reported = false;
    QObject::connect(&run, &SubmissionRun::runEnded, &run, [&] {
        QMetaObject::invokeMethod(&run, [&] {
            Prompt::message(nullptr, QStringLiteral("Submission done !"), Prompt::Icon::None);
            reported = !desk.core->Report(desk.profile, desk.core->reportDate()).isEmpty();
        }, Qt::QueuedConnection);
    });
    const bool ok = runUntil([&] { return reported; });
    desk.core->endRun();
    seconds = secondsSince(start);
    return ok;
}

void BM_RunInTheStatusWindow(benchmark::State &state)
{
    constexpr int kEngines = 1000;
    Desk desk(kEngines, QStringLiteral("http://127.0.0.1:%1/e").arg(server().port()));
    enum { Window, Core, Sides };
    std::vector<double> times[Sides];
    long turn = 0;
    for (auto _ : state) {
        double seconds[Sides] = {};
        for (int i = 0; i < Sides; ++i) {
            const int side = int((turn + i) % Sides);
            const long before = server().requests();
            const bool ok = side == Window ? windowRun(desk, seconds[side]) : coreRun(desk, seconds[side]);
            if (!ok || server().requests() - before != kEngines) {
                state.SkipWithError(side == Window ? "the window's run did not end" : "the core's run did not end");
                return;
            }
            times[side].push_back(seconds[side]);
        }
        ++turn;
        state.SetIterationTime(seconds[Window]);
    }
    state.counters["window_ms"] = median(times[Window]) * 1000;
    state.counters["core_ms"] = median(times[Core]) * 1000;
    state.counters["ratio"] = median(times[Window]) / median(times[Core]);
}
BENCHMARK(BM_RunInTheStatusWindow)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// Heap bytes in use, from the allocator itself.
double heapBytes()
{
    malloc_trim(0);
    return double(mallinfo2().uordblks);
}

// The status list over 10,000 engines with nothing to send (each decided at once, no request):
// the heap the window holds per row at the run's end, over what it held once the run had
// started with its engines copied; and the same with the run's copy of the engines counted.
void BM_StatusListMemory(benchmark::State &state)
{
    constexpr int kRows = 10000;
    Desk desk(kRows, QString());
    for (auto _ : state) {
        desk.core->selection().selectAllEngines();
        const double beforeStart = heapBytes();
        frmStatus window(*desk.core);
        window.show();
        const double windowShown = heapBytes();
        window.startRun(desk.profile);
        const double started = heapBytes();
        QTreeView *list = window.findChild<QTreeView *>(QStringLiteral("ListView1"));
        if (!runUntil([&] { return desk.core->run() && desk.core->run()->isEnded(); })
            || list->model()->rowCount() != kRows) {
            state.SkipWithError("the run did not list every engine");
            return;
        }
        // Scrolled to the end, as a user would look at the last rows.
        list->scrollToBottom();
        const double ended = heapBytes();
        state.counters["bytes_per_row"] = (ended - started) / kRows;
        state.counters["bytes_per_row_with_engines"] = (ended - windowShown) / kRows;
        state.counters["window_kb"] = (windowShown - beforeStart) / 1024;
        window.close();
    }
}
BENCHMARK(BM_StatusListMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    QApplication app(argc, argv);
    Prompt::setBoxAnswerer([](const Prompt::Box &) { return QMessageBox::Ok; });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
