// The main window's speed, each as a ratio of two sides taking turns in one run (start-up is
// bench_startup's, as whole processes): the forward step that loads 10,000 engines into ListView1
// against loadEngines alone (goal 1.5); ">>" over those 10,000 engines against the same load (goal
// 1).
#include "Median.h"
#include "app/clsMain.h"
#include "core/ProfileFile.h"
#include "ui/EngineTab.h"
#include "ui/Prompt.h"
#include "ui/Startup.h"
#include "ui/frmMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>
#include <vector>

namespace {

// Measures window actions inside this one process. A temporary data directory is written once and
// shared by both benchmarks, and each benchmark opens its own window over it. Every iteration
// times the window's action and a bare load as a pair, swapping which goes first, and keeps the
// quotient; the median goes out as the "ratio" counter. A side that does not end with exactly this
// many engines stops its benchmark with an error.
constexpr int kEngines = 10000;

// A home of its own: data and settings folders, a data directory holding 10,000 engines with
// their category values, the lists and a full default session.
struct Home {
    // QTemporaryDir removes the folder and all it holds when the Home is destroyed, which for the
    // static one in home() is at process exit.
    QTemporaryDir dir;
    QString data;

    Home()
    {
        // The trailing slash matters: write() joins this string and the file name with nothing
        // between them.
        data = dir.filePath(QStringLiteral("share/Quorvane/"));
        QDir().mkpath(data);
        QDir().mkpath(dir.filePath(QStringLiteral("config")));
        QByteArray engines;
        QByteArray requests;
        const char *types[] = {"engine", "directory", "news", "freelinks"};
        // Type and flag follow from the index: engine 5 is a "directory" (5 % 4 = 1) with "Y"
        // (odd) and the address ending in /e5. Since 4 is even, "engine" and "news" rows have "N"
        // and the other two types "Y".
        for (int i = 0; i < kEngines; ++i) {
            const QByteArray name = "Engine " + QByteArray::number(i);
            engines += '"' + name + "\",\"DE\",\"" + types[i % 4] + "\",\"" + (i % 2 ? "Y" : "N")
                + "\",\"GET\",\"http://127.0.0.1:9/e" + QByteArray::number(i)
                + "\",\"u=<url>&t=<title>\"\r\n";
            // Arts and Business differ per engine (a5 and b5 for engine 5), so a load under
            // another category has other values to fetch; Other is the same for all.
            requests += '[' + name + "]\r\nArts=a" + QByteArray::number(i) + "\r\nBusiness=b"
                + QByteArray::number(i) + "\r\nOther=o\r\n";
        }
        // Has the same seven columns as an engine row, but the benchmarks expect a count of
        // exactly kEngines, so it must not be counted as an engine.
        engines += "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
        write(QStringLiteral("engqvr.dat"), engines);
        write(QStringLiteral("catqvr.dat"), requests);
        write(QStringLiteral("category.qvr"), "Arts\r\nBusiness\r\nOther\r\n");
        write(QStringLiteral("coundata.qvr"),
              "[Country Name]\r\nGermany=DE\r\n[Country Code]\r\nDE=Germany\r\n");
        write(QStringLiteral("defsess.qvr"),
              "[Web Site "
              "Info]\r\nTitle=T\r\nURL=http://site.example/\r\nKeyword=k\r\nCategory=Arts\r\n"
              "YourName=N\r\nEmail=e@site.example\r\nCompany=C\r\nAddress=A\r\nCity=C\r\npostcode="
              "P\r\n"
              "State=S\r\nCountry=Germany\r\nPhone=1\r\nFax=2\r\nDescription=D\r\n"
              "WebType=General Interest\r\nPassword=p\r\n");
    }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(data + name);
        // A failed open or a short write ends the process, as a ratio over incomplete data would
        // mean nothing.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the benchmark files");
    }
};

Home &home()
{
    // Built on the first call, so the files are written once, before a timer starts, and later
    // windows reuse them.
    static Home h;
    return h;
}

// The program started in this process over the home's data directory, on its engine tab.
struct Window {
    // Declared before startup, which is initialised from it: members are built in declaration
    // order. The file lies in the temporary folder, so the user's own settings stay untouched.
    QSettings settings {home().dir.filePath(QStringLiteral("bench.conf")), QSettings::IniFormat};
    Startup startup {settings, home().data};
    // These four belong to the main window and are null until open() finds them.
    QPushButton *step = nullptr;
    QComboBox *category = nullptr;
    QTreeView *catalogue = nullptr;
    QTreeView *selection = nullptr;

    // A true result from start() means the window is not to be used. Widgets are looked up by
    // object name, so renaming one in the user interface makes this return false and the benchmark
    // report an error.
    bool open()
    {
        if (startup.start())
            return false;
        frmMain *w = startup.mainWindow();
        step = w->findChild<QPushButton *>(QStringLiteral("Command1_1"));
        category = w->findChild<QComboBox *>(QStringLiteral("cboCategory"));
        // The engine lists are built when their tab is first shown; here they are wanted
        // before, as the benchmarks repaint them.
        auto *engines = w->findChild<EngineTab *>();
        catalogue = engines ? engines->catalogueView() : nullptr;
        selection = engines ? engines->selectionView() : nullptr;
        return step && category && catalogue && selection;
    }
    clsMain &core() { return *startup.core(); }
};

// The step forward with a category the last load did not have, shown; then back, untimed.
bool forwardStep(Window &w, const QString &category)
{
    w.category->setEditText(category);
    // Both sides do this just before their load, so neither profits from what the other left
    // behind.
    clearProfileCache();
    w.step->click();
    // repaint() paints before it returns, where update() would only queue the painting for an
    // event loop that does not run here.
    w.catalogue->viewport()->repaint();
    const bool loaded = w.core().catalogue().catalogueCount() == kEngines;
    w.step->click();
    return loaded;
}

bool loadAlone(Window &w, const QString &category)
{
    // Goes straight to the core without touching a widget. The web type is the one the default
    // session in Home holds, so both sides ask for the same kind of load.
    clearProfileCache();
    return w.core().loadEngines(category, QStringLiteral("General Interest"))
        && w.core().catalogue().catalogueCount() == kEngines;
}

void BM_ForwardStepToLoadRatio(benchmark::State &state)
{
    Window w;
    if (!w.open()) {
        state.SkipWithError("the main window did not open");
        return;
    }
    std::vector<double> ratios;
    QElapsedTimer timer;
    for (auto _ : state) {
        // Odd iterations run the load first, even ones the step, so a drift in machine speed does
        // not favour one side.
        const bool loadFirst = ratios.size() % 2 == 1;
        double step = 0;
        double load = 0;
        for (int side = 0; side < 2; ++side) {
            // The doubled count is even, so this comes down to the side: 0 gives Business, 1 gives
            // Arts. Successive loads thus differ in category, and because the order swaps, each
            // action gets both categories in turn.
            const QString category = (ratios.size() * 2 + side) % 2 ? QStringLiteral("Arts")
                                                                    : QStringLiteral("Business");
            timer.start();
            const bool ok =
                (side == 0) == loadFirst ? loadAlone(w, category) : forwardStep(w, category);
            const double seconds = timer.nsecsElapsed() / 1e9;
            if (!ok) {
                state.SkipWithError("a load did not give every engine");
                return;
            }
            ((side == 0) == loadFirst ? load : step) = seconds;
        }
        // One quotient per pair: a step of 30 ms beside a load of 20 ms gives 1.5. The median
        // keeps a single disturbed pair from moving the result.
        ratios.push_back(step / load);
    }
    state.counters["ratio"] = median(ratios);
}
// The fixed count is odd, so there is a middle value. The time the library prints covers both
// sides together; the figure to read is the "ratio" counter.
BENCHMARK(BM_ForwardStepToLoadRatio)->Unit(benchmark::kMillisecond)->Iterations(21);

void BM_SelectAllToLoadRatio(benchmark::State &state)
{
    Window w;
    if (!w.open()) {
        state.SkipWithError("the main window did not open");
        return;
    }
    // Moves to the engine page once, before the loop, so the catalogue is filled and the window
    // stays there.
    w.step->click();
    QPushButton *all =
        w.startup.mainWindow()->findChild<QPushButton *>(QStringLiteral("cmdSelect_1"));
    std::vector<double> ratios;
    QElapsedTimer timer;
    for (auto _ : state) {
        const bool loadFirst = ratios.size() % 2 == 1;
        double select = 0;
        double load = 0;
        for (int side = 0; side < 2; ++side) {
            const bool loading = (side == 0) == loadFirst;
            // Done before the timer starts: ">>" begins from an empty selection each time and the
            // clearing is not charged to it.
            if (!loading)
                w.core().selection().clearSelection();
            timer.start();
            bool ok = false;
            if (loading) {
                // There is one load per iteration here, so the category changes with the
                // iteration: Business, Arts, Business and so on.
                ok = loadAlone(
                    w, ratios.size() % 2 ? QStringLiteral("Arts") : QStringLiteral("Business"));
            } else {
                all->click();
                w.selection->viewport()->repaint();
                ok = w.core().selection().selectedCount() == kEngines;
            }
            const double seconds = timer.nsecsElapsed() / 1e9;
            if (!ok) {
                state.SkipWithError("a side did not give every engine");
                return;
            }
            (loading ? load : select) = seconds;
        }
        ratios.push_back(select / load);
    }
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_SelectAllToLoadRatio)->Unit(benchmark::kMillisecond)->Iterations(21);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, as Qt picks its platform plugin there; with
    // this one no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No box may wait for a user here: one that comes up is told and answered No.
    Prompt::setBoxAnswerer([](const Prompt::Box &box) {
        qWarning("unexpected box: %s", qPrintable(box.text));
        return QMessageBox::No;
    });
    // QApplication has already removed the options it knows from argc and argv, so the benchmark
    // library gets the rest.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
