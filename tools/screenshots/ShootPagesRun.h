#pragma once

#include "ShootStatus.h"

// The status window of a pages run: two batches to a stand-in of IndexNow on 127.0.0.1 that
// accepts the first and asks the second to wait; the picture shows the wait on its row.
bool shootPagesRun(frmMain &window, const QString &dataDirectory, const QString &out,
                   const Shooter &shoot);
