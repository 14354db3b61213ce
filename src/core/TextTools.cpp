/*
 * Stateless text helpers; withCrLf() appends its ending even to text that already has one.
 */
#include "core/TextTools.h"

QString cutAtNul(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return (nul < 0 ? text : text.left(nul)).toString();
}

QString withCrLf(const QString &text)
{
    return text + QStringLiteral("\r\n");
}
