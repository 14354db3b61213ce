#pragma once

// What the command-line tests share: a home of their own (data directory and settings store),
// engine data pointing at loopback servers, a session file, and the real quorvane-cli started
// with QProcess while the test's event loop keeps the loopback servers answering.

#include "EventWaits.h"
#include "Fixtures.h"
#include "LoopbackServer.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>

namespace CliTestKit {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
    bool finished = false;
};

// One engine line of engqvr.dat.
struct Engine {
    QString name;
    QString method;
    QString action;
    QString data;
    QString type = QStringLiteral("engine");
};

inline QByteArray quoted(const QString &text)
{
    return '"' + text.toUtf8() + '"';
}

class Home
{
public:
    Home()
    {
        m_data = m_dir.filePath(QStringLiteral("data/Quorvane/"));
        QDir().mkpath(m_data);
        Fixtures::copyBundledLists(m_data);
        // Direct connections, so no proxy of the machine stands between the program and the
        // loopback servers; a short time-out.
        setPreferences(QStringLiteral("AccessType=1\nTimeOut=5\n"));
    }

    bool isValid() const { return m_dir.isValid(); }
    QString dataDirectory() const { return m_data; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    void setPreferences(const QString &lines)
    {
        const QString dir = m_dir.filePath(QStringLiteral("config/Quorvane"));
        QDir().mkpath(dir);
        write(dir + QStringLiteral("/Quorvane.conf"), ("[Preference]\n" + lines).toUtf8());
    }

    void writeEngines(const QList<Engine> &engines)
    {
        QByteArray bytes;
        for (const Engine &e : engines)
            bytes += quoted(e.name) + ",\"UK\"," + quoted(e.type) + ",\"N\"," + quoted(e.method)
                + ',' + quoted(e.action) + ',' + quoted(e.data) + "\r\n";
        bytes += "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
        write(m_data + QStringLiteral("engqvr.dat"), bytes);
    }

    // A session with every field filled; the password only when given.
    QString writeSession(const QString &password = QString())
    {
        QByteArray bytes =
            "[Web Site Info]\r\nTitle=Tom & Jerry's Site\r\nURL=http://www.site.example/\r\n"
            "Keyword=cats, mice\r\nCategory=Business\r\nYourName=Ann Lee Smith\r\n"
            "Email=ann@site.example\r\nCompany=Acme\r\nAddress=1 Main St\r\nCity=Town\r\n"
            "postcode=12345\r\nState=State\r\nCountry=Germany\r\nPhone=555\r\nFax=556\r\n"
            "Description=Cartoons\r\nWebType=Business Site\r\n";
        if (!password.isEmpty())
            bytes += "Password=" + password.toUtf8() + "\r\n";
        const QString file = m_dir.filePath(QStringLiteral("site.qvr"));
        write(file, bytes);
        return file;
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The run records in runs/, oldest first.
    QStringList records() const
    {
        const QDir runs(m_data + QStringLiteral("runs"));
        QStringList out;
        for (const QString &name :
             runs.entryList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name))
            out << runs.filePath(name);
        return out;
    }

    // The environment that makes quorvane-cli use this home.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        return env;
    }

    // Starts quorvane-cli in this home; extra names variables to add to its environment.
    void start(QProcess &process, const QStringList &arguments,
               const QList<std::pair<QString, QString>> &extra = {}) const
    {
        QProcessEnvironment env = environment();
        for (const auto &[name, value] : extra)
            env.insert(name, value);
        process.setProcessEnvironment(env);
        // Standard input is no terminal: nothing may wait for a prompt.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(QUORVANE_CLI), arguments);
    }

    // Runs quorvane-cli to its end, the event loop turning meanwhile.
    Outcome run(const QStringList &arguments, const QList<std::pair<QString, QString>> &extra = {},
                int timeoutMs = 60000) const
    {
        QProcess process;
        start(process, arguments, extra);
        return finish(process, timeoutMs);
    }

    static Outcome finish(QProcess &process, int timeoutMs = 60000)
    {
        Outcome outcome;
        runUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
        outcome.finished =
            process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit;
        outcome.status = outcome.finished ? process.exitCode() : -1;
        outcome.out = QString::fromUtf8(process.readAllStandardOutput());
        outcome.err = QString::fromUtf8(process.readAllStandardError());
        return outcome;
    }

private:
    QTemporaryDir m_dir;
    QString m_data;
};

} // namespace CliTestKit
