#include "ui/frmPreference.h"

#include "app/clsMain.h"

frmPreference::frmPreference(clsMain &core, QWidget *parent)
    : QDialog(parent)
    , m_core(core)
{
    setObjectName(QStringLiteral("frmPreference"));
    setWindowTitle(QStringLiteral("Preferences"));
    setModal(true);
}
