// The main window's door to the Pages window, kept apart from the wizard's code.
#include "ui/ProfileTab.h"
#include "ui/frmMain.h"
#include "ui/frmPages.h"
#include "ui/frmStatus.h"

void frmMain::showPages()
{
    if (!m_pages) {
        m_pages = new frmPages(
            m_core, [this] { return profile(); }, this);
        m_pages->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_pages, &frmPages::keyMade, this, [this](const QString &key) {
            SiteProfile site = profile();
            site.Password = key;
            m_profileTab->setProfile(site);
        });
        connect(m_pages, &frmPages::submitRequested, this, &frmMain::submitPages);
    }
    m_pages->show();
    m_pages->raise();
    m_pages->activateWindow();
}

void frmMain::submitPages(const QList<PageToSend> &pages)
{
    if (m_status)
        return;
    // As for an engine run: the status window alone while it goes, then back to where it was.
    frmStatus *status = openStatusWindow([this] {
        if (m_pages) {
            m_pages->show();
            m_pages->pagesSent();
        }
    });
    status->show();
    if (m_pages)
        m_pages->hide();
    hide();
    status->startPagesRun(profile(), pages);
}
