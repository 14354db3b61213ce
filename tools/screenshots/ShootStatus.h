#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

class QWidget;
class clsMain;
class frmMain;

// The pictures of the windows a run and an update open: the status window with its welcome
// page, during a run and after it (both report formats), the update window and the preferences
// dialog. The engines of the run answer from a small server on 127.0.0.1 that this starts.
using Shooter =
    std::function<bool(const QString &file, std::initializer_list<const QWidget *> widgets)>;
bool shootStatusWindows(frmMain &window, clsMain &core, const QString &dataDirectory,
                        const QString &out, const Shooter &shoot);
