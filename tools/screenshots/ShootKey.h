#pragma once

#include "ShootStatus.h"

// The question before a run whose selection holds an IndexNow engine when the site's key file
// does not hold the key: the site is siteUrl (the local server, which answers with a page). The
// box is shown as the user sees it, taken, then answered Cancel.
bool shootKeyQuestion(frmMain &window, clsMain &core, const QString &dataDirectory,
                      const QByteArray &siteUrl, const QString &out, const Shooter &shoot);
