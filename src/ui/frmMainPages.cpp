// The main window's door to the Pages window, kept apart from the wizard's code.
#include "ui/ProfileTab.h"
#include "ui/frmMain.h"
#include "ui/frmPages.h"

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
    }
    m_pages->show();
    m_pages->raise();
    m_pages->activateWindow();
}
