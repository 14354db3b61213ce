// quorvane-cli run and preview, started as a process against loopback engines: what it sends,
// prints, reports and records, its exit statuses, Ctrl+C, and the password kept out of sight.
#include "CliTestKit.h"

#include "app/clsMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>

#include <QStandardPaths>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#ifdef Q_OS_UNIX
#include <signal.h> // kill() and SIGINT for the Ctrl+C case
#endif

using namespace CliTestKit;

namespace {

// The password holds a space and an ampersand because both change in a form: the space goes out as
// "+" and "&" as "%26". A comparison can thus tell the typed form from the sent one, and a
// password pasted in without encoding would break the form data at its "&". The two constants must
// be changed together.
const QString kPassword = QStringLiteral("S3cr&t pw");
const QString kEncodedPassword = QStringLiteral("S3cr%26t+pw");
// Default form data for engine(). The title and the address need encoding as well, and the
// password sits between them, so a wrongly encoded value shows up in the middle of the expected
// text.
const QString kTemplate = QStringLiteral("t=<title>&p=<password>&u=<url>");

// Reads a run record as one JSON object per line. The final newline leaves an empty last piece,
// which is skipped. A line that is not valid JSON still yields an empty object, so it counts in
// the size and fails only when its values are compared.
QList<QJsonObject> recordLines(const QString &path)
{
    QList<QJsonObject> out;
    for (const QByteArray &line : Home::read(path).split('\n')) {
        if (!line.isEmpty())
            out << QJsonDocument::fromJson(line).object();
    }
    return out;
}

} // namespace

// Each case runs against a fresh home directory and one loopback server that lives as long as the
// test object. A case writes its engine list into the home, starts the command-line program there
// and compares three views of the same run: the program's output and status, the files left in the
// home, and the requests the server received. init() rebuilds the home and clears the request
// list, so counts and record files belong to the current case alone.
class tst_RunCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void reportsEqualTheWindowsRun();
    // Qt Test pairs a slot with its "_data" twin by name: the twin fills the table, then the slot
    // runs once per row, with init() before each row. Renaming one without the other breaks the
    // link.
    void exitStatusFollowsTheOutcomes_data();
    void exitStatusFollowsTheOutcomes();
    void badInputIsOneLineAndStatusTwo_data();
    void badInputIsOneLineAndStatusTwo();
    void recordTellsEachOutcome_data();
    void recordTellsEachOutcome();
    void ctrlCStopsTheRunAndReports();
    void killedRunLeavesItsLinesReadable();
    void previewShowsWhatTheRunSends();
    void passwordStaysOutOfSight();
    void promptOnATerminalDoesNotEcho();
    void helpAndVersion();

private:
    // Builds an engine that points at the loopback server and carries the default form data. Cases
    // that need other data or an outside address fill in the structure themselves.
    Engine engine(const QString &name, const QString &path,
                  const QString &method = QStringLiteral("GET")) const
    {
        return {name, method, m_server.url(path), kTemplate};
    }
    // Sets the variable that runArgs() names on the command line. The two belong together: with
    // runArgs() alone the program would find no such variable.
    QList<std::pair<QString, QString>> passwordEnv() const
    {
        return {{QStringLiteral("QV_TEST_PASSWORD"), kPassword}};
    }
    // Needs the session path set by init(). Only the variable's name goes on the command line,
    // never its value, which passwordStaysOutOfSight() relies on when it searches the arguments
    // too.
    QStringList runArgs(const QStringList &more = {}) const
    {
        return QStringList {QStringLiteral("run"), m_session, QStringLiteral("--password-from-env"),
                            QStringLiteral("QV_TEST_PASSWORD")}
        + more;
    }

    // Replaced before every case and every data row, so no record, report or preference carries
    // over.
    std::unique_ptr<Home> m_home;
    QString m_session;
    // Shared by all cases, so its port stays the same while its request list must be cleared
    // between them.
    LoopbackServer m_server;
};

void tst_RunCommand::initTestCase()
{
    // reportsEqualTheWindowsRun() builds the core object inside this very process, so Qt's
    // standard paths are moved to their test locations here. The started programs get their
    // surroundings from the home instead.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.isListening());
}

void tst_RunCommand::init()
{
    m_home = std::make_unique<Home>();
    QVERIFY(m_home->isValid());
    m_session = m_home->writeSession();
    // The server outlives the home, so requests of the case before would otherwise count in
    // requestCount() and shift waitForRequests().
    m_server.clearRequests();
    // The two good answers have different bodies and paths, so a case can tell which engine was
    // served. /hang accepts a request and never answers, which holds a run at a known point.
    m_server.setAnswer("/ok", LoopbackServer::Answer::ok("<html>thanks</html>"));
    m_server.setAnswer("/ok2", LoopbackServer::Answer::ok("<html>listed</html>"));
    m_server.setAnswer("/gone", LoopbackServer::Answer::withStatus(404, "<html>no</html>"));
    m_server.setAnswer("/hang", LoopbackServer::Answer::hang());
}

void tst_RunCommand::reportsEqualTheWindowsRun()
{
    // One engine for each kind of result: a POST that succeeds, a 404, form data without a
    // placeholder, from which no request can be built, and a last one that succeeds. Names with
    // "<", ">" and "&" bring the HTML escaping into the comparison.
    m_home->writeEngines(
        {engine(QStringLiteral("Alpha <One>"), QStringLiteral("/ok"), QStringLiteral("POST")),
         engine(QStringLiteral("Beta & Co"), QStringLiteral("/gone")),
         {QStringLiteral("Gamma"), QStringLiteral("GET"), m_server.url(QStringLiteral("/ok")),
          QStringLiteral("no placeholder")},
         engine(QStringLiteral("Delta"), QStringLiteral("/ok2"))});
    // The command-line reports get a folder of their own, because the core object below works in
    // the same data directory.
    const QString cliReports = m_home->path(QStringLiteral("cli-reports"));
    const Outcome cli =
        m_home->run(runArgs({QStringLiteral("--report-dir"), cliReports}), passwordEnv());
    QVERIFY2(cli.finished, qPrintable(cli.err));
    // Status 1 because not every engine succeeded; the run itself went through to its end.
    QCOMPARE(cli.status, 1);

    // The same run through the core object as the windows make it.
    QSettings settings(m_home->path(QStringLiteral("config/Quorvane/Quorvane.conf")),
                       QSettings::IniFormat);
    clsMain core(m_home->dataDirectory(), settings);
    QVERIFY(!core.readPreferences());
    core.display();
    SiteProfile profile = core.loadSessionFile(m_session);
    // The command line took the password from the environment; here it is put into the profile by
    // hand, so both runs send the same form data.
    profile.Password = kPassword;
    QVERIFY(core.loadEngines(profile.Category, profile.WebType));
    core.selection().selectAllEngines();
    SubmissionRun &run = core.startRun(profile);
    // The spy is attached after startRun() has returned, so the end must arrive through the event
    // loop that wait() turns. A runEnded emitted inside startRun() would be missed and the wait
    // would time out.
    QSignalSpy ended(&run, &SubmissionRun::runEnded);
    QVERIFY(ended.wait(20000));
    // One date is taken and handed to both reports, so the two cannot differ in it.
    const QString date = core.reportDate();
    const QString html = core.Report(profile, date);
    const QString text = core.saveTextReport(core.getReportText(profile, date));
    QVERIFY(!html.isEmpty() && !text.isEmpty());

    // Home::read() gets paths here: Report() and saveTextReport() return where the file was
    // written, not its text. The comparison is byte for byte, line ends included.
    QCOMPARE(Home::read(cliReports + QStringLiteral("/report.html")), Home::read(html));
    QCOMPARE(Home::read(cliReports + QStringLiteral("/report.txt")), Home::read(text));
    // Two empty files would be equal too. Delta comes after the two engines that fail, so finding
    // it shows the run went on to the end of the list.
    QVERIFY(Home::read(html).contains("Delta"));
}

void tst_RunCommand::exitStatusFollowsTheOutcomes_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("outcomes");
    // Status 0 needs every engine to succeed; a single refusal turns it into 1, as the second row
    // shows.
    QTest::newRow("all answer") << QStringList {"/ok", "/ok2"} << 0
                                << QStringList {"Success", "Success"};
    QTest::newRow("one refused by its server")
        << QStringList {"/ok", "/gone"} << 1 << QStringList {"Success", "Unsuccess"};
}

void tst_RunCommand::exitStatusFollowsTheOutcomes()
{
    QFETCH(QStringList, paths);
    QFETCH(int, status);
    QFETCH(QStringList, outcomes);
    QList<Engine> engines;
    for (qsizetype i = 0; i < paths.size(); ++i)
        engines << engine(QStringLiteral("Engine %1").arg(i + 1), paths.at(i));
    m_home->writeEngines(engines);
    const Outcome outcome = m_home->run(runArgs(), passwordEnv());
    QVERIFY2(outcome.finished, qPrintable(outcome.err));
    QCOMPARE(outcome.status, status);
    // One line per engine, in the run's order, as each is decided.
    const QStringList lines = outcome.out.split(u'\n');
    // The word is matched from the start of the line and closed by a space, so "Success" cannot
    // match inside "Unsuccess". Row i must name engine i + 1, which ties the output order to the
    // list order.
    for (qsizetype i = 0; i < outcomes.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(outcomes.at(i) + u' ')
                     && lines.at(i).contains(QStringLiteral("Engine %1").arg(i + 1)),
                 qPrintable(outcome.out));
    // One run leaves exactly one record file, however many engines it had.
    QCOMPARE(m_home->records().size(), 1);
}

void tst_RunCommand::badInputIsOneLineAndStatusTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withPassword");
    QTest::addColumn<QString>("says");
    // A leading "@" stands for a path inside the home, which does not exist yet when the table is
    // built. "@nowhere.qvr" becomes a file of that name there, and "@" alone becomes the home
    // folder itself.
    QTest::newRow("no command") << QStringList {} << false << "no command";
    QTest::newRow("unknown command") << QStringList {"submit"} << false << "unknown command";
    QTest::newRow("missing session")
        << QStringList {"run", "@nowhere.qvr"} << true << "does not exist";
    QTest::newRow("session is a folder") << QStringList {"run", "@"} << true << "cannot be read";
    QTest::newRow("unknown engine")
        << QStringList {"run", "@site.qvr", "--engines", "Engine 1,Nobody"} << true
        << "unknown engine \"Nobody\"";
    // "news" and "directory" are accepted as selection words, unlike "Nobody", but match no engine
    // of this list. The complaint is therefore about the empty selection and not about an unknown
    // name.
    QTest::newRow("empty selection")
        << QStringList {"run", "@site.qvr", "--engines", "news"} << true << "no engine is selected";
    QTest::newRow("preview empty selection")
        << QStringList {"preview", "@site.qvr", "--engines", "directory"} << false
        << "no engine is selected";
    QTest::newRow("password as an argument")
        << QStringList {"run", "@site.qvr", "--password", "x"} << false << "Unknown option";
    // The variable is in the environment for this row too, as passwordEnv() is always passed. It
    // does not count until --password-from-env names it.
    QTest::newRow("no password at all")
        << QStringList {"run", "@site.qvr"} << false << "no password";
    QTest::newRow("variable not set")
        << QStringList {"run", "@site.qvr", "--password-from-env", "QV_UNSET_VAR"} << false
        << "QV_UNSET_VAR is not set";
    QTest::newRow("option of another command")
        << QStringList {"preview", "@site.qvr", "--jobs", "3"} << false << "does not take --jobs";
    QTest::newRow("unreadable record")
        << QStringList {"run", "@site.qvr", "--retry-failed", "@none.jsonl"} << true
        << "cannot be read";
}

void tst_RunCommand::badInputIsOneLineAndStatusTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withPassword);
    QFETCH(QString, says);
    // The only engine would answer well, so a run that started in spite of the bad input would be
    // seen in the request count below.
    m_home->writeEngines({engine(QStringLiteral("Engine 1"), QStringLiteral("/ok"))});
    // The table is expanded here rather than in the data function, because init() makes a new home
    // for each row.
    for (QString &argument : arguments) {
        if (argument.startsWith(u'@'))
            argument = m_home->path(argument.mid(1));
    }
    if (withPassword)
        arguments << QStringLiteral("--password-from-env") << QStringLiteral("QV_TEST_PASSWORD");
    const Outcome outcome = m_home->run(arguments, passwordEnv());
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.status, 2);
    // One newline means one message: no usage text, no second complaint.
    QCOMPARE(outcome.err.count(u'\n'), 1);
    QVERIFY2(outcome.err.contains(says), qPrintable(outcome.err));
    QCOMPARE(m_server.requestCount(), 0);
}

void tst_RunCommand::recordTellsEachOutcome_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("reason");

    // A loopback port with no listener, so the connection is refused at once instead of waiting
    // for the time limit.
    const QString closed = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort());
    QTest::newRow("answered") << "POST"
                              << "/ok" << kTemplate << "Success"
                              << "" << 200 << "OK";
    QTest::newRow("not found") << "GET"
                               << "/gone" << kTemplate << "Unsuccess"
                               << "HTTP status" << 404 << "Not Found";
    QTest::newRow("refused") << "GET" << closed << kTemplate << "Unsuccess"
                             << "refused" << 0 << "";
    QTest::newRow("time-out") << "GET"
                              << "/hang" << kTemplate << "Unsuccess"
                              << "time-out after 1 s" << 0 << "";
    // "q=1" has no placeholder to fill, so the engine fails before any request exists, although
    // its address would have answered.
    QTest::newRow("no request") << "GET"
                                << "/ok"
                                << "q=1"
                                << "Unsuccess"
                                << "no request built" << 0 << "";
    // A request is built here but its scheme is not sent, so the record still holds the method and
    // the full address. That is the difference from "no request built".
    QTest::newRow("not a web address") << "GET"
                                       << "ftp://127.0.0.1/x" << kTemplate << "Unsuccess"
                                       << "not sent" << 0 << "";
}

void tst_RunCommand::recordTellsEachOutcome()
{
    QFETCH(QString, method);
    QFETCH(QString, action);
    QFETCH(QString, data);
    QFETCH(QString, outcome);
    QFETCH(QString, failure);
    QFETCH(int, httpStatus);
    QFETCH(QString, reason);
    // The one-second limit keeps the /hang row short, and it is the number that its expected text,
    // "time-out after 1 s", repeats.
    m_home->setPreferences(QStringLiteral("AccessType=1\nTimeOut=1\n"));
    // A path is completed with the server's address; the closed port and the ftp address are
    // already whole and pass unchanged.
    const QString address = action.startsWith(u'/') ? m_server.url(action) : action;
    m_home->writeEngines({{QStringLiteral("The Engine"), method, address, data}});
    const Outcome run = m_home->run(runArgs(), passwordEnv());
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.status, outcome == QLatin1String("Success") ? 0 : 1);

    QCOMPARE(m_home->records().size(), 1);
    const QList<QJsonObject> lines = recordLines(m_home->records().first());
    QCOMPARE(lines.size(), 1);
    const QJsonObject line = lines.first();
    QCOMPARE(line.value("engine").toString(), QStringLiteral("The Engine"));
    QCOMPARE(line.value("outcome").toString(), outcome);
    QCOMPARE(line.value("failure").toString(), failure);
    QCOMPARE(line.value("httpStatus").toInt(), httpStatus);
    // An empty reason in the table means "not checked". A missing httpStatus reads as 0, so the
    // rows without an answer hold whether the record leaves it out or writes 0.
    if (!reason.isEmpty())
        QCOMPARE(line.value("reason").toString(), reason);
    // With no request built there is no method, address or size to compare.
    if (failure != QLatin1String("no request built")) {
        QCOMPARE(line.value("method").toString(), method);
        const QString sent =
            QStringLiteral("t=Tom+%26+Jerry%27s+Site&p=*****&u=http%3A%2F%2Fwww.site.example%2F");
        // A GET carries the form data in its address, where the password must be masked. A POST
        // records the bare address, and its data shows only as a size.
        QCOMPARE(line.value("address").toString(),
                 method == QLatin1String("POST") ? address : address + u'?' + sent);
        // The size counts the real body, not the masked one. The masked text has 67 characters;
        // taking off the five asterisks and adding the 11 of "S3cr%26t+pw" gives 73. A GET has no
        // body, so 0.
        QCOMPARE(line.value("bodySize").toInteger(),
                 method == QLatin1String("POST") ? qint64(sent.size() - 5 + kEncodedPassword.size())
                                                 : 0);
    }
    if (outcome == QLatin1String("Success"))
        QCOMPARE(line.value("answerSize").toInteger(), qint64(strlen("<html>thanks</html>")));
    // Slightly less than the full second is accepted, so that a timer firing a little early does
    // not fail the case.
    if (failure.startsWith(QLatin1String("time-out")))
        QVERIFY(line.value("timeMs").toInteger() >= 900);
}

void tst_RunCommand::ctrlCStopsTheRunAndReports()
{
#ifndef Q_OS_UNIX
    QSKIP("Ctrl+C is sent as the POSIX signal SIGINT");
#else
    // The first engine is answered, the second hangs, and two more wait behind it. This gives one
    // finished, one in flight and two not reached at the moment of the signal.
    m_home->writeEngines({engine(QStringLiteral("First"), QStringLiteral("/ok")),
                          engine(QStringLiteral("Second"), QStringLiteral("/hang")),
                          engine(QStringLiteral("Third"), QStringLiteral("/ok2")),
                          engine(QStringLiteral("Fourth"), QStringLiteral("/ok2"))});
    const QString reports = m_home->path(QStringLiteral("reports"));
    QProcess process;
    m_home->start(process, runArgs({QStringLiteral("--report-dir"), reports}), passwordEnv());
    // The signal may go out only when the second request has arrived. Sent earlier, it could stop
    // the run before First was decided, and the expectations below would not hold.
    QVERIFY(m_server.waitForRequests(2, 20000));
    QCOMPARE(m_server.lastRequest().path(), QByteArray("/hang"));
    ::kill(pid_t(process.processId()), SIGINT);
    const Outcome outcome = Home::finish(process);
    QVERIFY2(outcome.finished, qPrintable(outcome.err));
    QCOMPARE(outcome.status, 1);
    // Nothing went out after the engine in flight.
    QCOMPARE(m_server.requestCount(), 2);

    // The reports are written even though the run was cut short. First is the only engine listed;
    // Second was neither accepted nor refused, so it must not appear as either.
    const QByteArray text = Home::read(reports + QStringLiteral("/report.txt"));
    QVERIFY2(text.contains(" 1. First\r\n"), text.constData());
    QVERIFY(!text.contains("Second"));
    QVERIFY(text.contains("\t* None"));
    QVERIFY(Home::read(reports + QStringLiteral("/report.html")).contains("<li>First</ol>"));
    // The engine in flight is stopped, the two never reached are not sent: a line each.
    const QList<QJsonObject> lines = recordLines(m_home->records().first());
    QCOMPARE(lines.size(), 4);
    // The first entry is empty and only keeps the indexes in step with the lines; the loop starts
    // at 1.
    const QStringList failures = {QString(), QStringLiteral("stopped"), QStringLiteral("not sent"),
                                  QStringLiteral("not sent")};
    for (int i = 1; i < 4; ++i) {
        QCOMPARE(lines.at(i).value("outcome").toString(), QStringLiteral("Stopped"));
        QCOMPARE(lines.at(i).value("failure").toString(), failures.at(i));
    }
    QCOMPARE(lines.at(3).value("engine").toString(), QStringLiteral("Fourth"));
    // Only Third and Fourth are counted. Second did go out, so it is "stopped" and not part of the
    // 2.
    QVERIFY2(outcome.out.contains(QStringLiteral("\n2 engines not sent.\n")),
             qPrintable(outcome.out));
#endif
}

void tst_RunCommand::killedRunLeavesItsLinesReadable()
{
    // The hanging third engine keeps the process alive after two outcomes, which leaves time to
    // kill it in the middle of the run.
    m_home->writeEngines({engine(QStringLiteral("First"), QStringLiteral("/ok")),
                          engine(QStringLiteral("Second"), QStringLiteral("/gone")),
                          engine(QStringLiteral("Third"), QStringLiteral("/hang"))});
    QProcess process;
    m_home->start(process, runArgs(), passwordEnv());
    // Polled while the program is still writing, so the record file may not exist yet; that counts
    // as no lines.
    const auto lineCount = [this] {
        const QStringList records = m_home->records();
        return records.isEmpty() ? 0 : int(recordLines(records.first()).size());
    };
    // Waits for the record itself rather than for the requests: a request reaching the server does
    // not mean that its outcome has been written.
    QVERIFY(runUntil([&] { return lineCount() == 2; }, 20000));
    // On Unix this is SIGKILL, which the program cannot catch. What is in the file now is what was
    // written line by line during the run, with no closing step to help.
    process.kill();
    Home::finish(process);
    const QList<QJsonObject> lines = recordLines(m_home->records().first());
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).value("outcome").toString(), QStringLiteral("Success"));
    QCOMPARE(lines.at(1).value("httpStatus").toInt(), 404);
    // No temporary file of the writer is left beside the record.
    QCOMPARE(QDir(m_home->dataDirectory() + QStringLiteral("runs")).entryList(QDir::Files).size(),
             1);
}

void tst_RunCommand::previewShowsWhatTheRunSends()
{
    // A lower-case method, an address that already has a query, and data with other placeholders:
    // three places where the preview could differ from the real request.
    m_home->writeEngines(
        {engine(QStringLiteral("Alpha"), QStringLiteral("/ok"), QStringLiteral("post")),
         engine(QStringLiteral("Beta"), QStringLiteral("/ok2?x=1")),
         {QStringLiteral("Gamma"), QStringLiteral("GET"), m_server.url(QStringLiteral("/ok")),
          QStringLiteral("q=<keyword>&c=<category>&f=<firstname>")}});
    const Outcome preview = m_home->run({QStringLiteral("preview"), m_session});
    QVERIFY2(preview.finished, qPrintable(preview.err));
    QCOMPARE(preview.status, 0);
    // The preview must not send anything. It also means that the requests collected further down
    // come from the run alone.
    QCOMPARE(m_server.requestCount(), 0);

    QStringList shown;
    // In the preview, the lines indented by four spaces are the request itself; the others are
    // left out of the comparison.
    for (const QString &line : preview.out.split(u'\n')) {
        if (line.startsWith(QLatin1String("    ")))
            shown << line.trimmed();
    }
    const Outcome run = m_home->run(runArgs(), passwordEnv());
    QCOMPARE(run.status, 0);
    QStringList sent;
    for (const LoopbackServer::Request &r : m_server.requests()) {
        // The preview masks the password while the server received the real one, so the sent text
        // is masked the same way before the two are compared.
        QString target =
            QString::fromUtf8(r.target).replace(kEncodedPassword, QStringLiteral("*****"));
        sent << QString::fromUtf8(r.method) + QStringLiteral(" http://127.0.0.1:")
                + QString::number(m_server.port()) + target;
        // The engine's method is written "post", yet the body line is added only for "POST". As
        // the shown list must equal this one and contain the body, the case also proves that the
        // method is sent in capitals.
        if (r.method == "POST")
            sent << QStringLiteral("body: ")
                    + QString::fromUtf8(r.body).replace(kEncodedPassword, QStringLiteral("*****"));
    }
    QCOMPARE(shown, sent);
    QVERIFY(shown.contains(QStringLiteral(
        "body: t=Tom+%26+Jerry%27s+Site&p=*****&u=http%3A%2F%2Fwww.site.example%2F")));
}

void tst_RunCommand::passwordStaysOutOfSight()
{
    m_server.setAnswer("/echo", LoopbackServer::Answer::withStatus(404, "no"));
    m_home->writeEngines(
        {engine(QStringLiteral("Alpha"), QStringLiteral("/ok"), QStringLiteral("POST")),
         engine(QStringLiteral("Beta"), QStringLiteral("/echo")),
         engine(QStringLiteral("Gamma"), QStringLiteral("/ok2"))});
    // Kept in a variable because the arguments are searched too: other users of a system can often
    // read a process's command line.
    const QStringList arguments = runArgs();
    const Outcome run = m_home->run(arguments, passwordEnv());
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(m_server.requestCount(), 3);
    // The engines do get it.
    QVERIFY(m_server.requests().first().body.contains(kEncodedPassword.toUtf8()));

    const Outcome preview = m_home->run({QStringLiteral("preview"), m_session});
    // A session file that holds the password is previewed masked too.
    const Outcome stored =
        m_home->run({QStringLiteral("preview"), m_home->writeSession(kPassword)});
    QCOMPARE(stored.status, 0);
    QVERIFY(stored.out.contains(QStringLiteral("body: t=Tom+%26+Jerry%27s+Site&p=*****&u=")));
    QByteArray everything = (run.out + run.err + preview.out + preview.err + stored.out + stored.err
                             + arguments.join(u' '))
                                .toUtf8();
    for (const QString &path : m_home->records())
        everything += Home::read(path);
    // Without --report-dir the reports land in the data directory, so they are searched there.
    everything += Home::read(m_home->dataDirectory() + QStringLiteral("report.txt"));
    everything += Home::read(m_home->dataDirectory() + QStringLiteral("report.html"));
    // "S3cr" is the part that encoding leaves as it is, so it also catches a form that matches
    // neither constant, such as one with the space as "%20".
    for (const QString &secret : {kPassword, kEncodedPassword, QStringLiteral("S3cr")})
        QVERIFY2(!everything.contains(secret.toUtf8()), qPrintable(secret));
    // Finding the mask shows that the searched text really held the places where the password
    // belongs, so the checks above did not pass on empty output.
    QVERIFY(everything.contains("p=*****"));
}

void tst_RunCommand::promptOnATerminalDoesNotEcho()
{
    m_home->writeEngines(
        {engine(QStringLiteral("Alpha"), QStringLiteral("/ok"), QStringLiteral("POST"))});
    // A pseudo-terminal has two ends: the program reads from the slave, and the test writes to the
    // master and reads back whatever the terminal echoes.
    int master = -1;
    int slave = -1;
    QVERIFY(::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    QProcess process;
    process.setProcessEnvironment(m_home->environment());
    // Standard input is the terminal; the test types at the other end of it.
    process.setChildProcessModifier([slave] { ::dup2(slave, STDIN_FILENO); });
    process.start(QStringLiteral(QUORVANE_CLI), {QStringLiteral("run"), m_session});
    QVERIFY(process.waitForStarted());
    ::close(slave);
    // The prompt comes on standard error, which stays a pipe to the test. It may arrive in pieces,
    // so it is collected until complete. Typing waits for it, since the terminal could still be
    // echoing before then.
    QByteArray prompt;
    QVERIFY(runUntil(
        [&] {
            prompt += process.readAllStandardError();
            return prompt.contains("Password: ");
        },
        10000));
    // The newline is the Enter key: a terminal in line mode hands nothing to the program until it
    // comes.
    const QByteArray typed = kPassword.toUtf8() + '\n';
    QCOMPARE(::write(master, typed.constData(), size_t(typed.size())), ssize_t(typed.size()));
    const Outcome outcome = Home::finish(process);
    QVERIFY2(outcome.finished, qPrintable(outcome.err));
    QCOMPARE(outcome.status, 0);
    QVERIFY(m_server.lastRequest().body.contains(kEncodedPassword.toUtf8()));
    // What the terminal shows: nothing of what was typed.
    QByteArray shown;
    // Read after the program has ended, so the echo is complete. The master is switched to
    // non-blocking first; the loop then stops at 0 or at an error instead of waiting for more.
    char buffer[256];
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    ::close(master);
    QVERIFY2(!shown.contains("S3cr"), shown.constData());
}

// Both options work without a session, an engine list or a password, and end with status 0.
void tst_RunCommand::helpAndVersion()
{
    const Outcome version = m_home->run({QStringLiteral("--version")});
    QCOMPARE(version.status, 0);
    // The whole output is compared, so this text must follow every change of the program's
    // version.
    QCOMPARE(version.out, QStringLiteral("quorvane-cli 1.0.8\n"));
    const Outcome help = m_home->run({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    for (const char *command : {"run SESSION.qvr", "preview SESSION.qvr", "check-key SITE-URL",
                                "check-catalogue", "update"})
        QVERIFY2(help.out.contains(QLatin1String(command)), command);
}

QTEST_GUILESS_MAIN(tst_RunCommand)
#include "tst_RunCommand.moc"
