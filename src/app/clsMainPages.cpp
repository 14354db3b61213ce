// The core's pages runs, kept apart from the engine runs' code.
#include "app/PagesSending.h"
#include "app/SitePages.h"
#include "app/clsMain.h"

PagesRun &clsMain::startPagesRun(const SiteProfile &profile, const QList<PageToSend> &pages,
                                 const QString &sessionFile)
{
    retireRun();
    endPagesRun();
    auto sender = PagesSending::newSubmission(*this, m_frontEnd, sessionFile, profile.URL);
    // Said as the engine runs say it, once a program.
    connect(sender.get(), &PagesSubmission::ledgerFailed, this, [this](const QString &message) {
        historyProblem(!ledger().isWritable()
                           ? message
                           : QStringLiteral("The history could not be kept: %1").arg(message));
    });
    m_pagesRun = std::make_unique<PagesRun>(std::move(sender));
    PagesRunOrder order;
    order.engines = PagesSending::engines(*this, pagesEngines());
    order.values = PagesSending::values(profile.URL, profile.Password.trimmed());
    order.pages = pages;
    m_pagesRun->start(order);
    return *m_pagesRun;
}

void clsMain::endPagesRun()
{
    if (!m_pagesRun)
        return;
    // Nobody hears of it any more; a batch still in flight is kept as stopped.
    m_pagesRun->disconnect();
    m_pagesRun->stop();
    retire(m_pagesRun.release());
}

QStringList clsMain::pagesEngines() const
{
    QStringList out;
    const EngineList &list = m_selection.list();
    for (int row = 0; row < list.count(); ++row) {
        const QString name = list.recordAt(row).EngineName;
        if (BatchForms::read(requestDataFile(), name).isUsable())
            out << name;
    }
    return out.isEmpty() ? QStringList {SitePages::pagesEngine()} : out;
}

RunResults clsMain::lastResults() const
{
    if (m_pagesRun)
        return m_pagesRun->results();
    return m_run ? m_run->results() : RunResults();
}
