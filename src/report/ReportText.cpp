/*
 * Lays out the plain-text report from top to bottom in one string: title, site information, both
 * engine lists with their advice, then the rights line. Each line is put together from views of
 * literals and profile fields and closed by its own CR LF. The two engine lists arrive already
 * formatted and are inserted unchanged.
 */
#include "report/ReportText.h"

#include "report/RightsLine.h"

#include <initializer_list>

namespace {

constexpr QStringView kCrLf = u"\r\n";

// Appends the pieces in order.
void put(QString &text, std::initializer_list<QStringView> pieces)
{
    // The pieces are only views. A temporary such as the row of dashes lives until the end of the
    // calling statement, which is long enough because its characters are copied here.
    for (const QStringView piece : pieces)
        text.append(piece);
}

} // namespace

QString getReportText(const QString &date, const SiteProfile &profile, const QString &sSuccessList,
                      const QString &sFailureList)
{
    QString text;
    put(text, {u"\t\t\tQuorvane Report", kCrLf});
    put(text, {u"\t\t", QString(44, u'='), kCrLf});
    text += kCrLf;
    put(text, {u" Web Site Information", kCrLf});
    put(text, {u" ", QString(48, u'-'), kCrLf});
    put(text, {u"Date Submited:\t", date, kCrLf});
    put(text, {u"Company:\t\t", profile.Company, kCrLf});
    put(text, {u"Name:\t\t", profile.YourName, kCrLf});
    put(text, {u"Email:\t\t", profile.Email, kCrLf});
    put(text, {u"Title:\t\t", profile.Title, kCrLf});
    put(text, {u"URL:\t\t", profile.URL, kCrLf});
    put(text, {u"Keywords:\t", profile.Keyword, kCrLf});
    put(text, {u"Category:\t\t", profile.Category, kCrLf});
    put(text, {u"Description:\t", profile.Description, kCrLf});
    text += kCrLf;
    text += kCrLf;
    put(text, {u" Following sites have been successfuly submitted:", kCrLf});
    put(text, {u" ", QString(46, u'-'), kCrLf});
    // Inserted as it is, so the caller supplies any indents and the line ends between names. An
    // empty list leaves just blank lines under the heading, unlike the failure list below.
    text += sSuccessList;
    text += kCrLf;
    text += kCrLf;
    put(text,
        {u"Many engines take up to 6 weeks to index your submission. "
         u"We would recommend you re-submit your site on a "
         u"regular basis to ensure your site maintains its listings. ",
         kCrLf});
    text += kCrLf;
    put(text, {u" Following sites have been unsuccessfuly submitted:", kCrLf});
    put(text, {u" ", QString(48, u'-'), kCrLf});
    // An empty failure list is spelled out as "* None", so that a run without failures is not
    // taken for a cut-off report.
    text += sFailureList.isEmpty() ? QStringLiteral("\t* None") : sFailureList;
    text += kCrLf;
    text += kCrLf;
    put(text,
        {u"Failed submissions are usually caused by a site being 'down' "
         u"or being change, or excessive traffic on the net at the time "
         u"of submission. Please contact us if you are getting a high "
         u"number of failures, or update your engine data and try again.",
         kCrLf});
    text += kCrLf;
    put(text, {u"Thank you for using Quorvane.", kCrLf});
    text += kCrLf;
    // No CR LF follows, because writeReportFile() ends the document with one.
    text += kRightsLine;
    return text;
}
