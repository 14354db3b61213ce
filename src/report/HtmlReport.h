#pragma once

#include "profile/SiteProfile.h"

#include <QString>

// The HTML report of a run as one line of markup. Profile values and engine names go in as
// they are, unescaped; only line breaks inside a value break the line.
QString buildHtmlReport(const QString &date, const SiteProfile &profile,
                        const QString &sSuccessItems, const QString &sFailureItems);
