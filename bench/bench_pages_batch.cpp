// One batch of 10,000 pages as a user sends it, against curl sending the same body, both whole
// processes pinned to one core, in turn A B A B after a warm-up: A is `quorvane-cli run SESSION
// --pages FILE --password-from-env V` (FILE 10,000 addresses on the site's host, the IndexNow
// engine's batch form posting to a stand-in on 127.0.0.1), B is `curl -s --data-binary @body -H
// 'Content-Type: application/json; charset=utf-8' URL`, body being what the stand-in received
// from the program in a first run. The stand-in answers 200 and counts requests and body bytes;
// every round checks both sides made one request of that body. The program runs with its ledger
// (put back as it was before each run, so each finds the same one) and with QUORVANE_NO_LEDGER=1.
// The figure is the median of the per-pair ratios A / B with their min and max.
#include "BatchStandIn.h"
#include "BenchMain.h"
#include "PagesHome.h"
#include "ProcessPairs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kPages = 10000;
constexpr int kPairs = 11;

std::string readAll(const std::string &path)
{
    return Fixtures::readBytes(QString::fromStdString(path)).toStdString();
}

class BatchBench
{
public:
    bool prepare(std::string &fault)
    {
        keepToLoopback(m_standIn.port());
        m_action = "http://127.0.0.1:" + QByteArray::number(m_standIn.port()) + "/indexnow";
        if (!m_home.prepare(m_action, kPages)) {
            fault = "cannot make the home";
            return false;
        }
        // The ledger a user has before this run: the program makes it, empty, for a listing.
        const std::string list = QFile::encodeName(m_home.listFile()).toStdString();
        const std::string session = QFile::encodeName(m_home.session()).toStdString();
        ProcessPairs::Outcome made =
            ProcessPairs::run(m_home.cli({"pages", session, "--list", list, "--changed"}));
        if (!made.ok() || !m_home.keepLedger()) {
            fault = "the empty ledger could not be made: " + made.fault;
            return false;
        }
        m_program = m_home.cli(
            {"run", session, "--pages", list, "--password-from-env", PagesHome::kKeyVariable});
        // The body the program sends, captured once, is what curl sends.
        const BatchStandIn::Counts before = m_standIn.counts();
        if (!m_home.restoreLedger() || !(made = ProcessPairs::run(m_program)).ok()
            || m_standIn.counts().requests != before.requests + 1) {
            fault = "the first run failed: " + made.fault + readAll(m_program.stdoutPath);
            return false;
        }
        m_body = m_standIn.lastBody();
        m_bodySize = m_standIn.counts().bodyBytes - before.bodyBytes;
        const std::string bodyFile = m_home.file("body.json");
        if (!Fixtures::writeBytes(QString::fromStdString(bodyFile),
                                  QByteArray::fromStdString(m_body))) {
            fault = "cannot write the body";
            return false;
        }
        m_curl.argv = {CURL_PROGRAM,          "-s", "--data-binary",
                       "@" + bodyFile,        "-H", "Content-Type: application/json; charset=utf-8",
                       m_action.toStdString()};
        m_curl.stderrPath = m_home.file("curl-stderr");
        return true;
    }

    long long bodySize() const { return m_bodySize; }

    // The seconds of one run of the program, with or without its ledger.
    double program(bool ledger, std::string &fault)
    {
        ProcessPairs::Child child = m_program;
        if (!ledger)
            child.env["QUORVANE_NO_LEDGER"] = "1";
        if (!m_home.restoreLedger()) {
            fault = "cannot put the ledger back";
            return 0;
        }
        const double seconds = side(child, fault);
        const std::string out = readAll(child.stdoutPath);
        if (fault.empty()
            && out.find("IndexNow batch 1/1 (10000 pages, try 1) HTTP 200") == std::string::npos)
            fault = "no accepted batch in its output: " + out.substr(0, 400);
        return seconds;
    }

    double curl(std::string &fault) { return side(m_curl, fault); }

private:
    // Runs a side; a fault unless the stand-in saw one request of the program's body.
    double side(const ProcessPairs::Child &child, std::string &fault)
    {
        const BatchStandIn::Counts before = m_standIn.counts();
        const ProcessPairs::Outcome outcome = ProcessPairs::run(child);
        const BatchStandIn::Counts after = m_standIn.counts();
        if (!outcome.ok())
            fault = outcome.fault;
        else if (after.requests != before.requests + 1
                 || after.bodyBytes - before.bodyBytes != m_bodySize
                 || m_standIn.lastBody() != m_body)
            fault = "the stand-in saw " + std::to_string(after.requests - before.requests)
                + " requests of " + std::to_string(after.bodyBytes - before.bodyBytes)
                + " body bytes (want 1 of " + std::to_string(m_bodySize) + ", the same body)";
        return outcome.seconds;
    }

    BatchStandIn m_standIn;
    PagesHome m_home;
    QByteArray m_action;
    ProcessPairs::Child m_program;
    ProcessPairs::Child m_curl;
    std::string m_body;
    long long m_bodySize = 0;
};

void report(benchmark::State &state, const char *what, const ProcessPairs::Pairs &pairs)
{
    if (!pairs.fault.empty()) {
        state.SkipWithError(pairs.fault.c_str());
        return;
    }
    const ProcessPairs::Figure f = ProcessPairs::figureOf(pairs.ratios);
    state.counters["ratio"] = f.median;
    state.counters["ratio_min"] = f.min;
    state.counters["ratio_max"] = f.max;
    const ProcessPairs::Figure a = ProcessPairs::figureOf(pairs.a);
    const ProcessPairs::Figure b = ProcessPairs::figureOf(pairs.b);
    state.counters["a_ms"] = a.median * 1000;
    state.counters["b_ms"] = b.median * 1000;
    std::printf("%s: %.2fx (%.2f-%.2f) over %d pairs; A %.1f ms, B %.1f ms\n", what, f.median,
                f.min, f.max, kPairs, a.median * 1000, b.median * 1000);
}

void BM_BatchAgainstCurl(benchmark::State &state)
{
    ProcessPairs::pinToOneCore();
    const bool ledger = state.range(0) != 0;
    BatchBench bench;
    std::string fault;
    if (!bench.prepare(fault)) {
        state.SkipWithError(fault.c_str());
        return;
    }
    for (auto _ : state) {
        const ProcessPairs::Pairs pairs = ProcessPairs::inTurn(
            kPairs, [&](std::string &f) { return bench.program(ledger, f); },
            [&](std::string &f) { return bench.curl(f); });
        report(state,
               ledger ? "batch of 10,000 with the ledger / curl"
                      : "batch of 10,000, QUORVANE_NO_LEDGER=1 / curl",
               pairs);
        state.SetIterationTime(ProcessPairs::figureOf(pairs.a).median);
    }
    state.counters["body_bytes"] = double(bench.bodySize());
}
BENCHMARK(BM_BatchAgainstCurl)
    ->ArgName("ledger")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
