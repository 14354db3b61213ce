/*
 * Builds the HTML report by appending markup to one string, with no line breaks between the
 * pieces. Text from outside enters the body by two routes, table rows for the profile and list
 * items for the engine names, and both escape it. Fixed markup is appended raw.
 */
#include "report/HtmlReport.h"

#include "report/RightsLine.h"

namespace {

// Only the value is escaped; the label goes in as markup, so it must stay a literal of this code.
// An empty value still gives its row, with an empty cell. A line break inside a value is kept as
// it is, and HTML displays it as a space.
void appendRow(QString &html, QStringView label, const QString &value)
{
    html += u"<tr><td width= 20%>";
    html += label;
    html += u"</td><td>";
    // Values are the user's text, shown as text: "<" or "&" in a title is no markup.
    html += value.toHtmlEscaped();
    html += u"</td></tr>";
}

} // namespace

// HTML lets the closing tag of a list item be left out, so the next item or the end of the list
// closes each one. No names give an empty string, which leaves the report's heading above an empty
// list.
QString htmlListItems(const QStringList &names)
{
    QString items;
    for (const QString &name : names) {
        items += u"<li>";
        // Names come from the engine data file; "<" or "&" in one is no markup.
        items += name.toHtmlEscaped();
    }
    return items;
}

QString buildHtmlReport(const QString &date, const SiteProfile &profile,
                        const QStringList &successNames, const QStringList &failureNames)
{
    QString html;
    html += u"<html><title>Quorvane Report</title>";
    html += u"<body bgcolor = #FFFFE8>";
    html += u"<h2><font color=#FF0000><center>Quorvane Report</center></font></h2>";
    html += u"<hr><br><b><font color=#0000FF>Your Web Site Information</font></b>";
    html += u"<table>";
    appendRow(html, u"Date Submited", date);
    appendRow(html, u"Company:", profile.Company);
    appendRow(html, u"Contact Name:", profile.YourName);
    appendRow(html, u"Email:", profile.Email);
    appendRow(html, u"Site Title:", profile.Title);
    appendRow(html, u"URL:", profile.URL);
    appendRow(html, u"Key Words:", profile.Keyword);
    appendRow(html, u"Category:", profile.Category);
    appendRow(html, u"Description:", profile.Description);
    html += u"</table><br>";
    html += u"<b><font color=#0000FF>Following sites have been successfuly submitted:</font></b>"
            u"<ol>";
    // The enclosing ordered list numbers the names, so they appear as 1, 2, 3 in the order the
    // caller passed them.
    html += htmlListItems(successNames);
    html += u"</ol><br>";
    html += u"Many engines take up to 6 weeks to index your submission. "
            u"We would recommend you re-submit your site on a "
            u"regular basis to ensure your site maintains its listings. "
            u"<br><hr><br>";
    html += u"<b><font color=#0000FF>Following sites have been unsuccessfuly submitted:</font></b>"
            u"<ol>";
    html += htmlListItems(failureNames);
    html += u"</ol><br>";
    html += u"Failed submissions are usually caused by a site being 'down' "
            u"or altered, or excessive traffic on the net at the time "
            u"of submission. Please contact us if you are getting a high "
            u"number of failures, or update your engine data and try again."
            u"<br>";
    html += u"<hr><center>Thank you for using Quorvane.<br><font size =2>";
    // Appended without escaping, so the shared line must stay free of markup characters; the text
    // report prints the same line as it is.
    html += kRightsLine;
    html += u"</font></center>";
    html += u"</body></html>";
    return html;
}
