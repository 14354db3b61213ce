/*
 * Supplies the built-in welcome page and puts it on disk when its path is still free. The page is
 * assembled in memory for each write, then given its line end, encoded and written.
 */
#include "report/WelcomePage.h"

#include "core/AtomicFile.h"
#include "core/TextCodec.h"
#include "core/TextTools.h"
#include "report/RightsLine.h"

#include <QFileInfo>

namespace WelcomePage {

QString document()
{
    QString html;
    html +=
        u"<html><body bgcolor= FFFFF0><center><font size=5 color=blue>Thank you for using</font>"
        u"<br><font size =6 color = red><b>";
    html += u"Quorvane";
    html += u"</b></font><br><br>";
    html +=
        u"We hope you will find this program both productive and useful. We can guarantee that it "
        u"will save your valuable time and turn routine Web site submission into a pleasure "
        u"instead "
        u"of a chore.";
    html += u"<br><hr><font size =1>";
    html += kRightsLine;
    html += u"</font></center>";
    html += u"</body></html>";
    return html;
}

// True means that something exists at the path, not that it holds this text: a page already there
// is neither opened nor compared. Calling this again after a failure simply tries the write once
// more.
bool ensure(const QString &path)
{
    // Anything at the path counts as there: an existing page is never replaced.
    if (QFileInfo(path).exists())
        return true;
    return AtomicFile::write(path, TextCodec::encode(withCrLf(document())));
}

} // namespace WelcomePage
