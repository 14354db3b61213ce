#pragma once

#include "ShootStatus.h"

class frmStatus;

// The pictures of what a run's questions open: File > Preview over the selection, the status
// list with its reasons and a row's tooltip, and File > History with the last run chosen.
bool shootPreview(frmMain &window, const QString &out, const Shooter &shoot);
bool shootReasons(frmStatus &status, const QString &out, const Shooter &shoot);
bool shootHistory(frmMain &window, const QString &out, const Shooter &shoot);
