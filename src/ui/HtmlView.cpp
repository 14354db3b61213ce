/*
 * Displays pages whose HTML has first gone through LegacyHtml::forView. Navigate stores the path
 * and Refresh reads that file again, so both end in showPage, while clicks on links come back
 * through openLink.
 */
#include "ui/HtmlView.h"

#include "app/clsMain.h"
#include "ui/LegacyHtml.h"

#include <QDesktopServices>
#include <QUrl>

HtmlView::HtmlView(QWidget *parent)
    : QTextBrowser(parent)
{
    // With both settings off the widget follows no link itself and just emits anchorClicked.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HtmlView::openLink);
}

void HtmlView::Navigate(const QString &localFilePath)
{
    m_path = localFilePath;
    Refresh();
}

void HtmlView::Refresh()
{
    showPage(clsMain::readPageText(m_path));
}

void HtmlView::showPage(const QString &html)
{
    setHtml(LegacyHtml::forView(html));
}

QVariant HtmlView::loadResource(int type, const QUrl &name)
{
    // A data address carries its own bytes; nothing else is loaded.
    if (name.scheme() == QLatin1String("data"))
        return QTextBrowser::loadResource(type, name);
    return QVariant();
}

void HtmlView::openLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}
