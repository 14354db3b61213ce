/*
 * Writes a sitemap of seven pages into the data directory, has the Pages window read it, and takes
 * the window's picture. The window is opened through the main window's menu action and driven
 * through its own field and buttons, the source being set before the read button is pressed. An
 * unwritable sitemap ends the step with false.
 */
#include "ShootPages.h"

#include "ui/frmMain.h"
#include "ui/frmPages.h"

#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

bool shootPagesWindow(frmMain &window, const QString &dataDirectory, const QString &out,
                      const Shooter &shoot)
{
    const QString sitemap = dataDirectory + QStringLiteral("sitemap.xml");
    QFile file(sitemap);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<?xml version=\"1.0\"?>\n<urlset "
               "xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n");
    const char *pages[] = {"", "shop/", "shop/mugs", "shop/bowls", "workshops", "about", "contact"};
    // Gives each page its own date: 10 + 1 makes the first 2026-11-11, and the seventh gets
    // 2026-11-17.
    int day = 1;
    for (const char *page : pages)
        file.write("<url><loc>http://hillside-pottery.example/" + QByteArray(page)
                   + "</loc><lastmod>2026-11-" + QByteArray::number(10 + day++)
                   + "</lastmod></url>\n");
    file.write("</urlset>\n");
    // Closing flushes the buffered text, so the window reads a whole file.
    file.close();

    window.findChild<QAction *>(QStringLiteral("mnuFilePages"))->trigger();
    auto *pagesWindow = window.findChild<frmPages *>(QStringLiteral("frmPages"));
    pagesWindow->findChild<QLineEdit *>(QStringLiteral("txtSource"))->setText(sitemap);
    pagesWindow->findChild<QPushButton *>(QStringLiteral("cmdRead"))->click();
    pagesWindow->findChild<QPushButton *>(QStringLiteral("cmdNewKey"))->click();
    // Gives the window half a second of events to show what was read before it is taken.
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = shoot(out + QStringLiteral("pages.png"), {pagesWindow});
    pagesWindow->close();
    return ok;
}
