/*
 * Runs the named engines again: a run still going refuses the request, a leftover status window is
 * closed first, and startRun is reached only if at least one engine could be selected.
 */
#include "ui/frmMain.h"

#include "app/clsMain.h"
#include "ui/Prompt.h"
#include "ui/frmStatus.h"

void frmMain::retryFailed(const QStringList &engines)
{
    if (m_status) {
        // A run still going is never cut short by a retry of another.
        if (m_core.run() && !m_core.run()->isEnded()) {
            Prompt::message(this, QStringLiteral("A run is going: retry once it is over."),
                            Prompt::Icon::Exclamation);
            return;
        }
        m_status->close();
    }
    const int found = m_core.selectForRetry(engines);
    // Only a count of zero stops here; if 2 of 5 names are found, the run goes ahead.
    if (found == 0) {
        Prompt::message(this,
                        QStringLiteral("None of these engines is in the engine list shown: "
                                       "choose their category and type first."),
                        Prompt::Icon::Exclamation);
        return;
    }
    startRun();
}
