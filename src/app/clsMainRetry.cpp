#include "app/clsMain.h"

RunRecordFile::RetryEngines clsMain::lastRunToRetry()
{
    if (!m_recorder || !m_run || !m_run->isEnded())
        return {};
    // The engines a stopped run never reached are in the record only once it is finished.
    m_recorder->finish();
    return RunRecordFile::retryEngines(m_recorder->entries());
}

int clsMain::selectForRetry(const QStringList &names)
{
    m_selection.clearSelection();
    int found = 0;
    for (const QString &name : names) {
        if (const std::optional<EngineRecord> record = m_catalogue.list().recordNamed(name)) {
            if (m_selection.addSelectedEngine(*record))
                ++found;
        }
    }
    Q_EMIT m_selection.updated();
    return found;
}
