#include "ui/frmMain.h"

#include "ui/CentreForm.h"

#include <QScreen>

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvane"));
    resize(640, 480);
    if (const QScreen *screen = this->screen())
        move(centreForm(screen->size(), size()));
}
