/*
 * Builds a throwaway tree under one temporary directory and hands out paths into it. The
 * constructor does all the writing: it composes the engine and category tables in memory, then
 * stores them and the fixed files through write(). The other public methods only derive paths from
 * that tree, and env() points the XDG variables at its two halves, share and config.
 */
#pragma once

// A home for the whole-process benches: a data directory with `engines` engines (each listed
// for its category, with category values to look up), the lists, a default session and a
// session file to preview, and a settings folder of its own.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <string>

class CatalogueHome
{
public:
    explicit CatalogueHome(int engines)
    {
        // The closing slash matters: write() and session() append bare file names to m_data.
        m_data = m_dir.filePath(QStringLiteral("share/Quorvane/"));
        QDir().mkpath(m_data);
        QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
        QByteArray e;
        QByteArray r;
        const char *types[] = {"engine", "directory", "news", "freelinks"};
        for (int i = 0; i < engines; ++i) {
            const QByteArray n = QByteArray::number(i);
            // Kind, flag and method follow from i alone, so equal counts give equal files. Engine
            // 7 is freelinks, N and GET; engine 8 is engine, Y and POST.
            e += "\"Engine " + n + "\",\"United Kingdom\",\"" + types[i % 4] + "\",\""
                + (i % 8 == 7 ? "N" : "Y") + "\",\"" + (i % 2 ? "GET" : "POST")
                + "\",\"http://127.0.0.1:9/submit/" + n
                + "\",\"url=<URL>&title=<TITLE>&email=<EMAIL>&desc=<DESCRIPTION>&cat=<CATEGORY>"
                  "\"\r\n";
            // The section name repeats the quoted name of the engine's row, and its keys are the
            // three lines of category.qvr.
            r += "[Engine " + n + "]\r\nArts=arts-" + n + "\r\nBusiness=biz-" + n
                + "\r\nOther=other-" + n + "\r\n\r\n";
        }
        // The closing row has seven fields like the rows before it, and is written even for zero
        // engines.
        e += "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
        write(QStringLiteral("engqvr.dat"), e);
        write(QStringLiteral("catqvr.dat"), r);
        write(QStringLiteral("category.qvr"), "Arts\r\nBusiness\r\nOther\r\n");
        write(QStringLiteral("coundata.qvr"),
              "[Country Name]\r\nUnited Kingdom=UK\r\n[Country Code]\r\nUK=United Kingdom\r\n");
        const QByteArray session =
            "[Web Site Info]\r\nTitle=Tom's Garden & Tools\r\nURL=http://www.site.example/garden/"
            "\r\nKeyword=garden,tools,seeds\r\nCategory=Arts\r\nYourName=Tom Gardener\r\n"
            "Email=tom@site.example\r\nCompany=Garden Ltd\r\nAddress=1 High Street\r\n"
            "City=Leeds\r\npostcode=LS1 1AA\r\nState=Yorkshire\r\nCountry=United Kingdom\r\n"
            "Phone=0113 000\r\nFax=0113 001\r\nDescription=Tools and seeds for every garden."
            "\r\nWebType=General Interest\r\nPassword=\r\n";
        write(QStringLiteral("defsess.qvr"), session);
        write(QStringLiteral("site.qvr"), session);
    }

    // Ends in a separator.
    std::string data() const { return m_data.toStdString(); }
    std::string session() const { return (m_data + QStringLiteral("site.qvr")).toStdString(); }
    // Only names a path beside share and config; nothing is created there.
    std::string scratch(const char *name) const
    {
        return m_dir.filePath(QLatin1String(name)).toStdString();
    }

    // The environment that makes a child of the program use this home.
    std::map<std::string, std::string> env() const
    {
        return {{"XDG_DATA_HOME", m_dir.filePath(QStringLiteral("share")).toStdString()},
                {"XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toStdString()}};
    }

private:
    // Needs m_data set and its directory made first. A failed open or short count ends the
    // process.
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(m_data + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the benchmark files");
    }

    // Deletes the tree when this object goes, so the object must outlive children using it.
    QTemporaryDir m_dir;
    QString m_data;
};
