// What a run writes to the disk: quorvane-cli run as a process over 1,000 and 4,000 loopback
// engines, each answering a clean 3 KB page on a kept-alive connection. Reported beside what
// the run keeps (the record, the two reports and the last answer page): the bytes written to
// files in its data and report folders and the disk syncs, both counted from the system calls
// under strace, and the child's own /proc/<pid>/io figures (wchar also counts its standard
// output and event-loop wake-ups). The goal: written at most twice what is kept plus a
// constant, and syncs a constant. The figures are counts, not times: one run of each case.
#include "BenchMain.h"
#include "HttpServing.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A clean answer page of about 3 KB: no word that marks a refusal.
std::string page()
{
    std::string body = "<html><body><p>Thank you, your page is listed.</p>";
    while (body.size() < 3000)
        body += "<p>Listed pages are visited within a few days by the crawler.</p>";
    return body + "</body></html>";
}

// HTTP/1.1 on 127.0.0.1 from a thread of its own: every GET answered at once with the page.
class PageServer
{
public:
    PageServer()
        : m_answer(HttpServing::okAnswer(page()))
    {
        m_listener.start([this] {
            HttpServing::serveConnections<HttpServing::Connection>(
                m_listener,
                [this](HttpServing::Connection &c) {
                    if (!HttpServing::readAvailable(c.fd, c.input))
                        return false;
                    for (size_t end; (end = c.input.find("\r\n\r\n")) != std::string::npos;) {
                        c.input.erase(0, end + 4);
                        if (!HttpServing::sendAll(c.fd, m_answer))
                            return false;
                    }
                    return true;
                },
                [](int fd) {
                    return HttpServing::Connection {fd, {}};
                });
        });
    }
    quint16 port() const { return m_listener.port(); }

private:
    std::string m_answer;
    LoopbackListener m_listener {512};
};

// A home for the program: data directory with N engines, preferences, a session.
struct Home {
    QTemporaryDir dir;
    QString data() const { return dir.filePath(QStringLiteral("data/Quorvane/")); }
    QString reports() const { return dir.filePath(QStringLiteral("reports")); }
    QString session() const { return dir.filePath(QStringLiteral("site.qvr")); }

    bool make(int engines, quint16 port)
    {
        QDir().mkpath(data());
        QDir().mkpath(dir.filePath(QStringLiteral("config/Quorvane")));
        const QString source = QStringLiteral(QUORVANE_SOURCE_DATA);
        QFile::copy(source + QStringLiteral("/coundata.qvr"),
                    data() + QStringLiteral("coundata.qvr"));
        QFile::copy(source + QStringLiteral("/enginedata/category.qvr"),
                    data() + QStringLiteral("category.qvr"));
        QByteArray lines;
        for (int i = 0; i < engines; ++i)
            lines += "\"Engine " + QByteArray::number(i)
                + "\",\"UK\",\"engine\",\"N\",\"GET\","
                  "\"http://127.0.0.1:"
                + QByteArray::number(port) + "/submit/" + QByteArray::number(i)
                + "\",\"url=<url>&key=<password>\"\r\n";
        lines += "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
        return write(data() + QStringLiteral("engqvr.dat"), lines)
            && write(dir.filePath(QStringLiteral("config/Quorvane/Quorvane.conf")),
                     "[Preference]\nAccessType=1\nTimeOut=10\n")
            && write(session(),
                     "[Web Site Info]\r\nTitle=Site\r\nURL=http://www.site.example/\r\n"
                     "Keyword=k\r\nCategory=Business\r\nYourName=Ann\r\nEmail=a@site.example\r\n"
                     "Company=C\r\nAddress=A\r\nCity=T\r\npostcode=1\r\nState=S\r\n"
                     "Country=Germany\r\nPhone=5\r\nFax=6\r\nDescription=D\r\n"
                     "WebType=Business Site\r\n");
    }

    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QStringList arguments() const
    {
        return {QStringLiteral("run"),
                session(),
                QStringLiteral("--engines"),
                QStringLiteral("all"),
                QStringLiteral("--password-from-env"),
                QStringLiteral("QV_BENCH_KEY"),
                QStringLiteral("--report-dir"),
                reports()};
    }

    QStringList environment() const
    {
        QStringList env = QProcess::systemEnvironment();
        env << QStringLiteral("XDG_DATA_HOME=") + dir.filePath(QStringLiteral("data"))
            << QStringLiteral("XDG_CONFIG_HOME=") + dir.filePath(QStringLiteral("config"))
            << QStringLiteral("QV_BENCH_KEY=bench-key");
        return env;
    }

    // What the run keeps: the record, the reports, the last answer page.
    qint64 kept() const
    {
        qint64 bytes = 0;
        for (const QFileInfo &record :
             QDir(data() + QStringLiteral("runs")).entryInfoList(QDir::Files))
            bytes += record.size();
        for (const QString &name : {QStringLiteral("report.html"), QStringLiteral("report.txt")})
            bytes += QFileInfo(reports() + u'/' + name).size();
        return bytes + QFileInfo(data() + QStringLiteral("qvrtemp.html")).size();
    }

    qint64 recordSize() const
    {
        const QFileInfoList records =
            QDir(data() + QStringLiteral("runs")).entryInfoList(QDir::Files);
        return records.isEmpty() ? 0 : records.first().size();
    }
};

// Starts program with arguments and environment, stdout and stderr to /dev/null; once it has
// exited (and before it is reaped) its /proc/<pid>/io lines. Empty when it failed.
QHash<QString, qint64> runAndReadIo(const QString &program, const QStringList &arguments,
                                    const QStringList &environment, int *exitCode)
{
    std::vector<std::string> args {program.toStdString()};
    for (const QString &a : arguments)
        args.push_back(a.toStdString());
    std::vector<std::string> envs;
    for (const QString &e : environment)
        envs.push_back(e.toStdString());
    std::vector<char *> argv, envp;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string &e : envs)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    QHash<QString, qint64> io;
    siginfo_t info {};
    if (pid < 0 || ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0)
        return io;
    QFile file(QStringLiteral("/proc/%1/io").arg(pid));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(':');
            if (parts.size() == 2)
                io.insert(QString::fromLatin1(parts.at(0)), parts.at(1).trimmed().toLongLong());
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return io;
}

// Bytes written to files under folder and disk syncs, from an strace log of every process.
struct Writes {
    qint64 bytes = 0;
    int syncs = 0;
};

Writes writesIn(const QString &log, const QString &folder)
{
    Writes out;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    static const QRegularExpression write(QStringLiteral(
        R"(^(?:\d+\s+)?(?:write|pwrite64|writev|pwritev2?)\(\d+<([^>]*)>.*= (\d+)$)"));
    static const QRegularExpression sync(
        QStringLiteral(R"(^(?:\d+\s+)?(?:fsync|fdatasync|sync_file_range|syncfs|msync)\()"));
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (sync.match(line).hasMatch()) {
            ++out.syncs;
            continue;
        }
        const QRegularExpressionMatch m = write.match(line);
        if (m.hasMatch() && m.captured(1).startsWith(folder))
            out.bytes += m.captured(2).toLongLong();
    }
    return out;
}

void runWrites(benchmark::State &state)
{
    const int engines = int(state.range(0));
    PageServer server;
    keepToLoopback(server.port());
    // Another build of the program (an older one, to compare) may be named in the environment.
    const QString cli = qEnvironmentVariableIsSet("QUORVANE_BENCH_CLI")
        ? qEnvironmentVariable("QUORVANE_BENCH_CLI")
        : QStringLiteral(QUORVANE_CLI);
    for (auto _ : state) {
        // Under strace: what went to which file, and the syncs.
        Home traced;
        if (!traced.make(engines, server.port()))
            return state.SkipWithError("cannot make the data directory");
        const QString log = traced.dir.filePath(QStringLiteral("strace.log"));
        int exitCode = -1;
        runAndReadIo(QStringLiteral("/usr/bin/strace"),
                     QStringList {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-y"),
                                  QStringLiteral("-s0"), QStringLiteral("-o"), log,
                                  QStringLiteral("-e"),
                                  QStringLiteral("trace=write,pwrite64,writev,pwritev,pwritev2,"
                                                 "fsync,fdatasync,sync_file_range,syncfs,msync"),
                                  cli}
                         + traced.arguments(),
                     traced.environment(), &exitCode);
        if (exitCode != 0)
            return state.SkipWithError("the traced run failed (is strace installed?)");
        const Writes writes =
            writesIn(log, QDir::cleanPath(traced.dir.path()) + QStringLiteral("/"));
        const qint64 kept = traced.kept();

        // The plain child: its own counts.
        Home plain;
        if (!plain.make(engines, server.port()))
            return state.SkipWithError("cannot make the data directory");
        const QHash<QString, qint64> io =
            runAndReadIo(cli, plain.arguments(), plain.environment(), &exitCode);
        if (exitCode != 0 || io.isEmpty())
            return state.SkipWithError("the run failed or /proc/<pid>/io could not be read");

        state.counters["written"] = double(writes.bytes);
        state.counters["kept"] = double(kept);
        state.counters["record"] = double(traced.recordSize());
        state.counters["written/kept"] = kept > 0 ? double(writes.bytes) / double(kept) : 0;
        state.counters["syncs"] = writes.syncs;
        state.counters["wchar"] = double(io.value(QStringLiteral("wchar")));
        state.counters["syscw"] = double(io.value(QStringLiteral("syscw")));
        state.counters["write_bytes"] = double(io.value(QStringLiteral("write_bytes")));
    }
}

} // namespace

BENCHMARK(runWrites)->Arg(1000)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
