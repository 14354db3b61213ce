#include "ui/frmUpdateEngines.h"

#include "app/clsMain.h"

#include <QCloseEvent>

frmUpdateEngines::frmUpdateEngines(clsMain &core, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_core(core)
{
    setObjectName(QStringLiteral("frmUpdateEngines"));
    setWindowTitle(QStringLiteral("Update Engine Data"));
    m_core.newEngineDataUpdate();
}

void frmUpdateEngines::updateEngineData()
{
    if (EngineDataUpdate *update = m_core.engineDataUpdate())
        update->updateEngineData();
}

void frmUpdateEngines::closeEvent(QCloseEvent *event)
{
    m_core.endEngineDataUpdate();
    event->accept();
    Q_EMIT closed();
}
