// One window program per data directory: a second start is refused with its message, a lock
// left by a killed program is taken over, and start-up removes what killed saves left behind.
#include "MainWindowKit.h"

#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

class tst_StartupLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void secondWindowProgram();
    void secondStartShowsTheMessage();
    void lockOfAKilledProgramIsTakenOver();
    void staleCopiesGoAtStartUp();
};

namespace {

// A home for the real program: its data directory with the bundled engine data, its settings.
struct ProgramHome {
    QTemporaryDir dir;
    QString data() const { return dir.filePath(QStringLiteral("share/Quorvane/")); }

    bool prepare() const
    {
        if (!QDir().mkpath(data()) || !Fixtures::copyBundledLists(data()))
            return false;
        for (const char *name : {"engqvr.dat", "catqvr.dat"}) {
            const QString file = QString::fromLatin1(name);
            if (!QFile::copy(QStringLiteral(QUORVANE_SOURCE_DATA "/enginedata/") + file,
                             data() + file))
                return false;
        }
        return QDir().mkpath(dir.filePath(QStringLiteral("config/Quorvane")))
            && Fixtures::writeBytes(dir.filePath(QStringLiteral("config/Quorvane/Quorvane.conf")),
                                    "[Preference]\nUpdateServer=http://127.0.0.1:9\n");
    }

    void start(QProcess &process) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("share")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUORVANE_PROGRAM), QStringList());
    }

    // The process that holds the data directory's lock; 0 when none does.
    qint64 holder() const
    {
        QLockFile lock(data() + QStringLiteral("quorvane.lock"));
        qint64 pid = 0;
        QString host;
        QString application;
        return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
    }
};

void stop(QProcess &process)
{
    process.kill();
    process.waitForFinished(10000);
}

} // namespace

void tst_StartupLock::secondWindowProgram()
{
    ProgramHome home;
    QVERIFY(home.dir.isValid());
    QVERIFY(home.prepare());
    QProcess first;
    home.start(first);
    QVERIFY(first.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(home.holder(), first.processId(), 30000);

    QProcess second;
    home.start(second);
    QVERIFY(second.waitForStarted());
    // The second says so (its box waits for the user; the line on standard error is read here)
    // and leaves the first its lock.
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT(
        (said += second.readAllStandardError()).contains("Quorvane is already running."), 30000);
    stop(second);
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(home.holder(), first.processId());

    // quorvane-cli is no window program: it runs beside, on the same data directory.
    QProcess cli;
    cli.setProcessEnvironment(first.processEnvironment());
    cli.start(QStringLiteral(QUORVANE_CLI), {QStringLiteral("--version")});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);

    // Killed, the first leaves its lock behind: the next start takes it over.
    stop(first);
    QProcess third;
    home.start(third);
    QVERIFY(third.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(home.holder(), third.processId(), 30000);
    QCOMPARE(third.state(), QProcess::Running);
    stop(third);
}

void tst_StartupLock::secondStartShowsTheMessage()
{
    MainWindowKit kit;
    QCOMPARE(kit.startWithFullSession(2), std::nullopt);

    BoxLog log;
    Startup second(*kit.settings, kit.data);
    QCOMPARE(second.start(), std::optional<int>(1));
    QCOMPARE(log.texts(), QStringList {QStringLiteral("Quorvane is already running.")});
    QCOMPARE(log.boxes.first().icon, Prompt::Icon::Exclamation);
    QCOMPARE(second.mainWindow(), nullptr);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(kit.window()->isVisible());

    // Once the first has ended, the data directory is free again.
    kit.startup.reset();
    Startup again(*kit.settings, kit.data);
    QCOMPARE(again.start(), std::nullopt);
    QCOMPARE(log.boxes.size(), 1);
}

void tst_StartupLock::lockOfAKilledProgramIsTakenOver()
{
#ifdef Q_OS_UNIX
    MainWindowKit kit;
    // A program that took the lock and died without a word.
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        QLockFile lock(kit.data + QStringLiteral("quorvane.lock"));
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(QFileInfo::exists(kit.data + QStringLiteral("quorvane.lock")));

    BoxLog log;
    QCOMPARE(kit.startWithFullSession(2), std::nullopt);
    QVERIFY(log.boxes.isEmpty());
#else
    QSKIP("needs fork");
#endif
}

void tst_StartupLock::staleCopiesGoAtStartUp()
{
    MainWindowKit kit;
    const QString config = QFileInfo(kit.settings->fileName()).absolutePath() + u'/';
    const QStringList left = {kit.data + QStringLiteral("defsess.qvr.kQwPzT"),
                              config + QStringLiteral("Quorvane.conf.AbXyzQ"),
                              config + QStringLiteral("Quorvane.conf.AbXyzQ.mNoPqR")};
    // The user's own files, and copies of files that are not the program's to clear.
    const QStringList kept = {kit.data + QStringLiteral("defsess.qvr.backup"),
                              kit.data + QStringLiteral("defsess.qvr.Before"),
                              kit.data + QStringLiteral("defsess.qvr.kQwPz7"),
                              kit.data + QStringLiteral("mysite.qvr.kQwPzT"),
                              config + QStringLiteral("Quorvane.conf.AbXyzQ.old")};
    for (const QString &path : left + kept)
        QVERIFY(Fixtures::writeBytes(path, "x"));

    QCOMPARE(kit.startWithFullSession(2), std::nullopt);
    for (const QString &path : left)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    for (const QString &path : kept)
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
}

QTEST_MAIN(tst_StartupLock)
#include "tst_StartupLock.moc"
