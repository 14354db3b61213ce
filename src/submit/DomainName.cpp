/*
 * Shortens an address to its server by looking for the path's slash only behind the first "//".
 */
#include "submit/DomainName.h"

QString getDomainName(const QString &sNewQuery)
{
    const qsizetype slashes = sNewQuery.indexOf(u"//");
    if (slashes < 0)
        return sNewQuery;
    const QString head = sNewQuery.left(slashes + 2);
    const QString rest = sNewQuery.mid(slashes + 2);
    const qsizetype slash = rest.indexOf(u'/');
    if (slash >= 0)
        return head + rest.left(slash + 1);
    return rest;
}
