#pragma once

#include <QDate>
#include <QString>

// Where the two reports are written and how: whole, in UTF-8, ending in one CR LF.
// programDirectory + "/report.txt" and "/report.html".
QString textReportPath(const QString &programDirectory);
QString htmlReportPath(const QString &programDirectory);

// Replaces the file by the document followed by CR LF; false when it could not be written
// (the old file, if any, is then left whole).
bool writeReportFile(const QString &path, const QString &document);

// The date as the reports show it: the long date form of the system's regional settings.
QString reportDate(const QDate &date);
