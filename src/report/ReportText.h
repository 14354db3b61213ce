#pragma once

#include "profile/SiteProfile.h"

#include <QString>

// The plain-text report of a run: the site's information as entered, the engines submitted
// successfully and unsuccessfully, and the advice lines. Lines end in CR LF; the last line
// (the rights line) has no line end.
QString getReportText(const QString &date, const SiteProfile &profile, const QString &sSuccessList,
                      const QString &sFailureList);
