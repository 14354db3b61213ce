/*
 * Loads every engine, hands them to a CatalogueCheck and turns its signals into console output.
 * Each checked signal prints the results that are next in order; finished prints the totals and
 * ends the command. The command succeeds only when every engine answers.
 */
#include "cli/CheckCatalogueCommand.h"

#include "app/clsMain.h"
#include "cli/CliConsole.h"

CheckCatalogueCommand::CheckCatalogueCommand(clsMain &core, CliConsole &console,
                                             const CliOptions &options, QObject *parent)
    : CliCommand(core, console, parent)
    , m_options(options)
{ }

// Defined here because the header only declares CatalogueCheck, and the unique_ptr needs the full
// type to delete it.
CheckCatalogueCommand::~CheckCatalogueCommand() = default;

void CheckCatalogueCommand::start()
{
    // The whole engine data file: no category or web type leaves an engine out.
    if (!m_core.loadEngines(QString(), QString()))
        return refuse(
            QStringLiteral("there is no engine data in %1 (quorvane-cli update fetches it)")
                .arg(m_core.engineFile()));
    m_check = m_core.newCatalogueCheck(m_options.jobs);
    if (m_check->count() == 0)
        return refuse(QStringLiteral("the engine data holds no engine"));
    // Both signals are connected before start(), so no result can be missed.
    connect(m_check.get(), &CatalogueCheck::checked, this, [this] {
        ++m_checked;
        printReady();
        m_console.progress(QStringLiteral("checked %1 of %2").arg(m_checked).arg(m_check->count()));
    });
    connect(m_check.get(), &CatalogueCheck::finished, this, [this] { summarise(false); });
    m_check->start();
}

void CheckCatalogueCommand::printReady()
{
    // Answers come in any order, so printing stops at the first engine still pending. If engine 1
    // answers before engine 0, nothing is printed; when 0 follows, both lines go out and m_printed
    // becomes 2.
    while (m_printed < m_check->count()
           && m_check->result(m_printed).verdict != CatalogueCheck::Verdict::Pending) {
        const CatalogueCheck::Result &r = m_check->result(m_printed);
        QString detail = r.detail;
        if (r.verdict == CatalogueCheck::Verdict::Answering)
            detail = QStringLiteral("HTTP %1").arg(r.httpStatus);
        m_console.line(QStringLiteral("%1 %2 (%3)")
                           .arg(CatalogueCheck::verdictText(r.verdict).leftJustified(9),
                                m_check->engine(m_printed).EngineName, detail));
        ++m_printed;
    }
}

void CheckCatalogueCommand::interrupt()
{
    // Without a check there is no finished signal to wait for, so the command ends here.
    if (!m_check)
        return end(Failed);
    m_check->cancel();
}

void CheckCatalogueCommand::summarise(bool)
{
    m_console.endProgress();
    int answering = 0, gone = 0, moved = 0, unchecked = 0;
    for (int i = 0; i < m_check->count(); ++i) {
        switch (m_check->result(i).verdict) {
        case CatalogueCheck::Verdict::Answering:
            ++answering;
            break;
        case CatalogueCheck::Verdict::Gone:
            ++gone;
            break;
        case CatalogueCheck::Verdict::Moved:
            ++moved;
            break;
        case CatalogueCheck::Verdict::Pending:
            ++unchecked;
            break;
        }
    }
    QString summary =
        QStringLiteral("%1 answering, %2 gone, %3 moved").arg(answering).arg(gone).arg(moved);
    if (unchecked > 0)
        summary += QStringLiteral(", %1 not checked (stopped)").arg(unchecked);
    m_console.line(summary + u'.');
    // Engines gone, moved or not checked all count against success: 7 answering out of 10 gives
    // status 1, even if the other 3 were only cut off by a stop.
    end(answering == m_check->count() ? Succeeded : Failed);
}
