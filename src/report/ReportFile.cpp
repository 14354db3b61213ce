/*
 * Names the two report files within the program directory, writes a finished document to either
 * one, and formats the date that the reports show.
 */
#include "report/ReportFile.h"

#include "core/AtomicFile.h"
#include "core/TextCodec.h"
#include "core/TextTools.h"

#include <QLocale>

QString textReportPath(const QString &programDirectory)
{
    return programDirectory + QStringLiteral("/report.txt");
}

QString htmlReportPath(const QString &programDirectory)
{
    return programDirectory + QStringLiteral("/report.html");
}

bool writeReportFile(const QString &path, const QString &document)
{
    // The line end is added while the document is still text, so it is encoded together with the
    // rest.
    return AtomicFile::write(path, TextCodec::encode(withCrLf(document)));
}

QString reportDate(const QDate &date)
{
    return QLocale::system().toString(date, QLocale::LongFormat);
}
