#pragma once

#include "ShootStatus.h"

// The picture of the Pages window after reading a small sitemap of the fixture site, written
// into the data directory.
bool shootPagesWindow(frmMain &window, const QString &dataDirectory, const QString &out,
                      const Shooter &shoot);
