/*
 * Copies the text in one pass, looking one character ahead.
 */
#include "profile/RemoveCrLf.h"

QString removeCrLf(const QString &sData)
{
    QString result;
    result.reserve(sData.size());
    const qsizetype n = sData.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (sData[i] == u'\r' && i + 1 < n && sData[i + 1] == u'\n') {
            result += u' ';
            // Skips the LF too: "a\r\n\nb" becomes "a \nb".
            ++i;
        } else {
            result += sData[i];
        }
    }
    return result;
}
