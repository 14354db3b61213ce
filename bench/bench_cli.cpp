// What quorvane-cli asks of the core: check-catalogue over 1,000 loopback engines that each
// answer after 50 ms, with 8 and with 32 jobs, against the time the checks take when they truly
// run side by side (1,000 x 50 ms / jobs); and a preview of 10,000 engines against the catalogue
// load alone. Each round runs every side once, so the ratios are of sides measured together.
#include "app/clsMain.h"

#include "BenchMain.h"
#include "GardenSite.h"
#include "HttpServing.h"
#include "Median.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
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
    SlowServer()
    {
        m_listener.start([this] { loop(); });
    }
    quint16 port() const { return m_listener.port(); }

private:
    struct Connection : HttpServing::Connection {
        std::vector<Clock::time_point> due; // one per request read, in order
    };

    void loop()
    {
        static const std::string answer = HttpServing::okAnswer("hello");
        HttpServing::serveConnections<Connection>(
            m_listener,
            [](const std::vector<Connection> &connections) {
                Clock::time_point next = Clock::time_point::max();
                for (const Connection &c : connections) {
                    if (!c.due.empty())
                        next = std::min(next, c.due.front());
                }
                if (next == Clock::time_point::max())
                    return -1;
                return int(std::max<qint64>(
                    0,
                    std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now())
                            .count()
                        + 1));
            },
            [](Connection &c, bool readable) {
                if (readable && !read(c, Clock::now()))
                    return false;
                while (!c.due.empty() && c.due.front() <= Clock::now()) {
                    c.due.erase(c.due.begin());
                    if (!HttpServing::sendAll(c.fd, answer))
                        return false;
                }
                return true;
            },
            [](int fd) {
                return Connection {{fd, {}}, {}};
            });
    }

    // GET requests without a body; false when the connection has ended.
    static bool read(Connection &c, Clock::time_point now)
    {
        if (!HttpServing::readAvailable(c.fd, c.input))
            return false;
        for (size_t end; (end = c.input.find("\r\n\r\n")) != std::string::npos;) {
            c.input.erase(0, end + 4);
            c.due.push_back(now + std::chrono::milliseconds(kDelayMs));
        }
        return true;
    }

    LoopbackListener m_listener {256}; // last: its thread stops first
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
            engines += '"' + name + "\",\"UK\",\"engine\",\"Y\",\"" + (i % 2 ? "GET" : "POST")
                + "\",\"" + base.toUtf8() + QByteArray::number(i)
                + "\",\"url=<url>&title=<title>&email=<email>&desc=<description>&cat=<category>&pw="
                  "<password>\"\r\n";
            requests += '[' + name + "]\r\nBusiness=biz-" + QByteArray::number(i)
                + "\r\nOther=other\r\n\r\n";
        }
        engines += "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
        writeFile(data + QStringLiteral("engqvr.dat"), engines);
        writeFile(data + QStringLiteral("catqvr.dat"), requests);
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("q.conf")),
                                               QSettings::IniFormat);
        settings->setValue(QStringLiteral("Preference/AccessType"), QStringLiteral("1"));
        settings->setValue(QStringLiteral("Preference/TimeOut"), QStringLiteral("30"));
        core = std::make_unique<clsMain>(data, *settings);
        core->readPreferences();
        core->display();
    }
};

// Seconds that one check-catalogue over the home's catalogue takes with this many jobs; an
// empty fault when every engine was found answering, else what the check saw.
double checkSeconds(clsMain &core, int jobs, QString &fault)
{
    std::unique_ptr<CatalogueCheck> check = core.newCatalogueCheck(jobs);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(check.get(), &CatalogueCheck::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    const Clock::time_point start = Clock::now();
    check->start();
    if (!finished)
        loop.exec();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    int answering = 0;
    int firstOther = -1;
    for (int i = 0; i < check->count(); ++i) {
        if (check->result(i).verdict == CatalogueCheck::Verdict::Answering)
            ++answering;
        else if (firstOther < 0)
            firstOther = i;
    }
    if (!finished || answering != kCheckEngines) {
        fault = QStringLiteral("with %1 jobs the check %2; %3 of %4 engines answering")
                    .arg(jobs)
                    .arg(finished ? QStringLiteral("finished")
                                  : QStringLiteral("did not finish in 120 s"))
                    .arg(answering)
                    .arg(kCheckEngines);
        if (firstOther >= 0) {
            const CatalogueCheck::Result &r = check->result(firstOther);
            fault += QStringLiteral("; engine %1: %2 %3")
                         .arg(firstOther)
                         .arg(CatalogueCheck::verdictText(r.verdict), r.detail);
        }
    }
    return seconds;
}

void BM_CheckCatalogueSideBySide(benchmark::State &state)
{
    static SlowServer server;
    Home home(kCheckEngines, QStringLiteral("http://127.0.0.1:%1/e/").arg(server.port()));
    if (!home.core->loadEngines(QString(), QString())) {
        state.SkipWithError("cannot load the engines");
        return;
    }
    std::vector<double> ratio8;
    std::vector<double> ratio32;
    for (auto _ : state) {
        for (int jobs : {8, 32}) {
            const double ideal = kCheckEngines * kDelayMs / 1000.0 / jobs;
            QString fault;
            const double seconds = checkSeconds(*home.core, jobs, fault);
            if (!fault.isEmpty()) {
                state.SkipWithError(qPrintable(fault));
                return;
            }
            (jobs == 8 ? ratio8 : ratio32).push_back(seconds / ideal);
        }
    }
    state.counters["jobs8_over_ideal"] = median(ratio8);
    state.counters["jobs32_over_ideal"] = median(ratio32);
}
BENCHMARK(BM_CheckCatalogueSideBySide)->Iterations(5)->Unit(benchmark::kSecond);

void BM_PreviewAgainstLoad(benchmark::State &state)
{
    Home home(kPreviewEngines, QStringLiteral("http://127.0.0.1:9/e/"));
    // Addresses of an outside site, as a preview shows them; nothing is sent.
    SiteProfile profile = gardenSite();
    profile.URL = QStringLiteral("http://www.site.example/garden/");
    profile.Email = QStringLiteral("tom@site.example");
    profile.Category = QStringLiteral("Business");
    profile.WebType = QStringLiteral("Business Site");
    profile.Password = QStringLiteral("*****");
    std::vector<double> ratios;
    qint64 shown = 0;
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        const bool loaded = home.core->loadEngines(profile.Category, profile.WebType);
        const Clock::time_point b = Clock::now();
        // What preview does: load, select every engine, build each request, print it.
        if (!loaded || !home.core->loadEngines(profile.Category, profile.WebType)) {
            state.SkipWithError("cannot load the engines");
            return;
        }
        const EngineList &catalogue = home.core->catalogue().list();
        QVector<EngineRecord> engines;
        engines.reserve(catalogue.count());
        for (int row = 0; row < catalogue.count(); ++row)
            engines.push_back(catalogue.recordAt(row));
        const QByteArray bytes = home.core->previewText(profile, engines, nullptr);
        const Clock::time_point c = Clock::now();
        shown += bytes.size();
        ratios.push_back(std::chrono::duration<double>(c - b).count()
                         / std::chrono::duration<double>(b - a).count());
    }
    benchmark::DoNotOptimize(shown);
    state.counters["preview_over_load"] = median(ratios);
}
BENCHMARK(BM_PreviewAgainstLoad)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
