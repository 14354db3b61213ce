#pragma once

// What the tests of run --pages share: a loopback site whose robots.txt names a sitemap of
// three pages, and two batch engines, IndexNow and Bing, at /IndexNow and /Bing of a stand-in.

#include "CliTestKit.h"

#include <memory>

namespace PagesRunKit {

using CliTestKit::Home;

inline const QString kKey = QStringLiteral("f00dfeedf00dfeedf00dfeedf00dfeed");

inline void setUp(Home &home, LoopbackServer &site, LoopbackServer &engines)
{
    using Answer = LoopbackServer::Answer;
    const QByteArray root = site.url(QStringLiteral("/")).toUtf8();
    site.setAnswer("/robots.txt", Answer::ok("Sitemap: " + root + "map.xml\n", "text/plain"));
    site.setAnswer("/map.xml",
                   Answer::ok("<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
                              "<url><loc>"
                              + root
                              + "a</loc><lastmod>2026-12-01</lastmod></url>"
                                "<url><loc>"
                              + root + "b</loc></url><url><loc>" + root
                              + "c</loc></url></urlset>\n"));
    home.writeEngines({{QStringLiteral("IndexNow"), QStringLiteral("GET"),
                        engines.url(QStringLiteral("/one")), QStringLiteral("u=<url>")},
                       {QStringLiteral("Bing"), QStringLiteral("GET"),
                        engines.url(QStringLiteral("/one")), QStringLiteral("u=<url>")}});
    QByteArray requestData;
    for (const char *name : {"IndexNow", "Bing"})
        requestData += QByteArray("[") + name + "]\r\nBatchMethod=JSON\r\nBatchAction="
            + engines.url(QStringLiteral("/") + QLatin1String(name)).toUtf8()
            + "\r\nBatchData={\"host\": <host>, \"key\": <password>, \"keyLocation\": "
              "<keylocation>, \"urlList\": [<urllist>]}\r\n";
    Home::write(home.dataDirectory() + QStringLiteral("catqvr.dat"), requestData);
}

// The session site.qvr of the site, holding the key; extra lines follow its own.
inline QString writeSession(Home &home, const LoopbackServer &site,
                            const QByteArray &extra = QByteArray())
{
    const QString session = home.path(QStringLiteral("site.qvr"));
    QByteArray fields = Home::read(home.writeSession(kKey));
    fields.replace("http://www.site.example/", site.url(QStringLiteral("/")).toUtf8());
    Home::write(session, fields + extra);
    return session;
}

// The home, the site and the engines' stand-in of each test function, made anew and set up as
// setUp has them: a test class takes this as a base, calls QVERIFY(open()) from its init() and
// close() from its cleanup().
class Rig
{
protected:
    // False when the home or a server could not be had.
    bool open()
    {
        m_home = std::make_unique<Home>();
        m_site = std::make_unique<LoopbackServer>();
        m_engines = std::make_unique<LoopbackServer>();
        if (!m_home->isValid() || !m_site->isListening() || !m_engines->isListening())
            return false;
        setUp(*m_home, *m_site, *m_engines);
        return true;
    }
    void close()
    {
        m_engines.reset();
        m_site.reset();
        m_home.reset();
    }

    std::unique_ptr<Home> m_home;
    std::unique_ptr<LoopbackServer> m_site;
    std::unique_ptr<LoopbackServer> m_engines;
};

} // namespace PagesRunKit
