// The status window following a pages run, kept apart from the engine runs' code.
#include "ui/Prompt.h"
#include "ui/StatusRowsPacer.h"
#include "ui/frmStatus.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

namespace {

const QString kClose = QStringLiteral("&Close");

} // namespace

void frmStatus::startPagesRun(const SiteProfile &profile, const QList<PageToSend> &pages)
{
    if (m_unloaded || m_run || m_pagesRun)
        return;
    m_profile = profile;
    m_views->setCurrentWidget(m_runView);
    PagesRun &run = m_core.startPagesRun(profile, pages);
    m_pagesRun = &run;
    m_rows->setSource(&run.statusList());
    fitRowNames(run.longestRowNames());
    connect(&run, &PagesRun::changed, this, &frmStatus::showPagesRun);
    connect(&run, &PagesRun::statusRowAdded, this, &frmStatus::statusRowAdded);
    // The box and the report come from the event loop, never from inside the client's handler.
    connect(&run, &PagesRun::finished, this, &frmStatus::pagesRunEnded, Qt::QueuedConnection);
    showPagesRun();
}

void frmStatus::showPagesRun()
{
    if (!m_pagesRun)
        return;
    const bool running = m_pagesRun->isRunning();
    for (int i = 0; i < 3; ++i)
        m_panels[i]->setText(m_pagesRun->panel(i + 1));
    // Stop, then Close; a batch is neither skipped nor paused.
    m_command1[0]->setText(running ? QStringLiteral("&Stop") : kClose);
    m_command1[0]->setEnabled(true);
    m_command1[1]->setEnabled(false);
    m_command1[2]->setEnabled(false);
}

void frmStatus::pagesCommand(int index)
{
    if (index != 0 || !m_pagesRun)
        return;
    if (m_pagesRun->isRunning())
        m_pagesRun->stop();
    else
        close();
}

void frmStatus::pagesRunEnded()
{
    if (m_unloaded || !m_pagesRun)
        return;
    if (!m_pagesRun->wasStopped()) {
        Prompt::message(this, QStringLiteral("Submission done !"), Prompt::Icon::None);
        // The window may have been closed while the box was up.
        if (m_unloaded || !m_pagesRun)
            return;
    }
    showReport();
}
