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

#include "BenchMain.h"
#include "HttpServing.h"
#include "Median.h"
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

// HTTP/1.1 GET on 127.0.0.1 from a thread of its own: every request gets the same small page at
// once, on a connection that stays open.
class InstantServer
{
public:
    explicit InstantServer(std::string_view page)
        : m_answer(HttpServing::okAnswer(page))
    {
        m_listener.start([this] { loop(); });
    }

    quint16 port() const { return m_listener.port(); }
    long requests() const { return m_requests.load(); }

private:
    using Connection = HttpServing::Connection;

    void loop()
    {
        HttpServing::serveConnections<Connection>(
            m_listener, [this](Connection &c) { return serve(c); },
            [](int fd) {
                return Connection {fd, {}};
            });
    }

    // GET requests only: each ends with its blank line. False when the connection has ended.
    bool serve(Connection &c)
    {
        if (!HttpServing::readAvailable(c.fd, c.input))
            return false;
        for (size_t end; (end = c.input.find("\r\n\r\n")) != std::string::npos;) {
            c.input.erase(0, end + 4);
            // Counted before the answer goes out: a side that is done reads the count at once.
            ++m_requests;
            if (!HttpServing::sendAll(c.fd, m_answer))
                return false;
        }
        return true;
    }

    const std::string m_answer;
    std::atomic<long> m_requests {0};
    LoopbackListener m_listener {64}; // last: its thread stops first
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
            engines += "\"Engine " + QByteArray::number(i).rightJustified(5, '0')
                + "\",\"UK\",\"engine\",\"N\",\"GET\",\""
                + (action.isEmpty() ? QByteArray() : action.toUtf8() + QByteArray::number(i))
                + "\",\"u=<url>&t=<title>\"\r\n";
        }
        QFile file(data + QStringLiteral("engqvr.dat"));
        if (!file.open(QIODevice::WriteOnly) || file.write(engines) != engines.size())
            qFatal("cannot write the engines");
        file.close();
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("Quorvane.conf")),
                                               QSettings::IniFormat);
        settings->setValue(QStringLiteral("Preference/AccessType"), QStringLiteral("1"));
        core = std::make_unique<clsMain>(data, *settings);
        // The lists' sorted views, as the main window has them once its engine tab has shown.
        core->catalogue().list().proxy();
        core->selection().list().proxy();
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

template <typename Pred> bool runUntil(Pred pred, int timeoutMs = 60000)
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
        QMetaObject::invokeMethod(
            &run,
            [&] {
                Prompt::message(nullptr, QStringLiteral("Submission done !"), Prompt::Icon::None);
                reported = !desk.core->Report(desk.profile, desk.core->reportDate()).isEmpty();
            },
            Qt::QueuedConnection);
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
            const bool ok =
                side == Window ? windowRun(desk, seconds[side]) : coreRun(desk, seconds[side]);
            const long served = server().requests() - before;
            if (!ok || served != kEngines) {
                const QString message =
                    QStringLiteral(
                        "%1 fell short in round %2: %3, the server answered %4 of %5 requests")
                        .arg(side == Window ? QStringLiteral("the window's run")
                                            : QStringLiteral("the core's run"))
                        .arg(turn + 1)
                        .arg(ok ? QStringLiteral("it ended") : QStringLiteral("it did not end"))
                        .arg(served)
                        .arg(kEngines);
                state.SkipWithError(qPrintable(message));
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
        const bool runEnded =
            runUntil([&] { return desk.core->run() && desk.core->run()->isEnded(); });
        const int rows = list->model()->rowCount();
        if (!runEnded || rows != kRows) {
            const QString message =
                QStringLiteral("the run %1 and listed %2 of %3 engines")
                    .arg(runEnded ? QStringLiteral("ended") : QStringLiteral("did not end"))
                    .arg(rows)
                    .arg(kRows);
            state.SkipWithError(qPrintable(message));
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
    QApplication app(argc, argv);
    keepToLoopback(server().port());
    Prompt::setBoxAnswerer([](const Prompt::Box &) { return QMessageBox::Ok; });
    return runBenchmarks(argc, argv);
}
