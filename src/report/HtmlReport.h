#pragma once

#include "profile/SiteProfile.h"

#include <QString>
#include <QStringList>

// The HTML report of a run as one line of markup: the profile's values as a table, then each
// list of engine names as "<li>name" items. Values and names are shown as text (escaped).
QString buildHtmlReport(const QString &date, const SiteProfile &profile,
                        const QStringList &successNames, const QStringList &failureNames);

// "<li>name" for each name, escaped, with nothing between items and no closing tag.
QString htmlListItems(const QStringList &names);
