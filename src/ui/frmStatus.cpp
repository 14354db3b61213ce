#include "ui/frmStatus.h"

#include "app/clsMain.h"

#include <QCloseEvent>

frmStatus::frmStatus(clsMain &core, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_core(core)
{
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Submission Status"));
}

void frmStatus::startRun(const SiteProfile &profile)
{
    m_core.startRun(profile);
}

void frmStatus::closeEvent(QCloseEvent *event)
{
    m_core.endRun();
    event->accept();
    Q_EMIT unloaded();
}
