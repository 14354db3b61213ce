#pragma once

// The home the pages benches run quorvane-cli in: a data directory of its own (the bundled
// lists, an IndexNow engine whose batch form posts to a stand-in on 127.0.0.1), settings for
// direct connections, a session of the site www.site.example and a list file of its pages.

#include "Fixtures.h"
#include "ProcessPairs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <string>

class PagesHome
{
public:
    static constexpr char kKey[] = "0123456789abcdef0123456789abcdef";
    static constexpr char kKeyVariable[] = "QV_BENCH_KEY";

    // The page address number i; every one of them on the session's host.
    static QByteArray page(int i)
    {
        return "https://www.site.example/section-" + QByteArray::number(i % 97) + "/article-"
            + QByteArray::number(i) + "-about-gardens-and-the-seasons";
    }

    // False when a file could not be made. batchAction: where the IndexNow engine's batches go.
    bool prepare(const QByteArray &batchAction, int pages)
    {
        m_data = m_dir.filePath(QStringLiteral("data/Quorvane/"));
        const QString config = m_dir.filePath(QStringLiteral("config/Quorvane/"));
        if (!m_dir.isValid() || !QDir().mkpath(m_data) || !QDir().mkpath(config)
            || !Fixtures::copyBundledLists(m_data))
            return false;
        QByteArray list;
        for (int i = 0; i < pages; ++i)
            list += page(i) + '\n';
        return Fixtures::writeBytes(config + QStringLiteral("Quorvane.conf"),
                                    "[Preference]\nAccessType=1\nTimeOut=30\n")
            && Fixtures::writeBytes(m_data + QStringLiteral("engqvr.dat"),
                                    "\"IndexNow\",\"International\",\"engine\",\"N\",\"GET\",\""
                                        + batchAction
                                        + "\",\"url=<url>&key=<password>\"\r\n"
                                          "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n")
            && Fixtures::writeBytes(m_data + QStringLiteral("catqvr.dat"),
                                    "[IndexNow]\r\nBatchMethod=JSON\r\nBatchAction=" + batchAction
                                        + "\r\nBatchData={\"host\": <host>, \"key\": <password>, "
                                          "\"keyLocation\": <keylocation>, \"urlList\": "
                                          "[<urllist>]}\r\n")
            && Fixtures::writeBytes(session(),
                                    "[Web Site Info]\r\nTitle=Gardens\r\n"
                                    "URL=https://www.site.example/\r\n"
                                    "Email=ann@site.example\r\n")
            && Fixtures::writeBytes(listFile(), list);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString dataDirectory() const { return m_data; }
    QString session() const { return m_dir.filePath(QStringLiteral("site.qvr")); }
    QString listFile() const { return m_dir.filePath(QStringLiteral("pages.txt")); }
    QString ledger() const { return m_data + QStringLiteral("ledger.sqlite"); }

    // quorvane-cli with these arguments in this home, its outputs into files of the home.
    ProcessPairs::Child cli(const std::vector<std::string> &arguments) const
    {
        ProcessPairs::Child child;
        child.argv = {QUORVANE_CLI};
        child.argv.insert(child.argv.end(), arguments.begin(), arguments.end());
        child.env = environment();
        child.stdoutPath = file("stdout");
        child.stderrPath = file("stderr");
        return child;
    }

    std::map<std::string, std::string> environment() const
    {
        const std::string home = QFile::encodeName(m_dir.path()).toStdString();
        return {{"HOME", home},
                {"XDG_DATA_HOME", home + "/data"},
                {"XDG_CONFIG_HOME", home + "/config"},
                {kKeyVariable, kKey}};
    }

    std::string file(const char *name) const
    {
        return QFile::encodeName(m_dir.filePath(QString::fromLatin1(name))).toStdString();
    }

    // Puts the ledger kept by keepLedger() back, so every run finds the same one.
    bool restoreLedger() const
    {
        QFile::remove(ledger() + QStringLiteral("-shm"));
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile::remove(ledger() + suffix);
            if (QFile::exists(kept() + suffix) && !QFile::copy(kept() + suffix, ledger() + suffix))
                return false;
        }
        return true;
    }
    // The ledger as it stands, its log too: the program leaves the log for the next open.
    bool keepLedger() const
    {
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile::remove(kept() + suffix);
            if (QFile::exists(ledger() + suffix)
                && !QFile::copy(ledger() + suffix, kept() + suffix))
                return false;
        }
        return QFile::exists(kept());
    }

private:
    QString kept() const { return m_dir.filePath(QStringLiteral("ledger-kept.sqlite")); }

    QTemporaryDir m_dir;
    QString m_data;
};
