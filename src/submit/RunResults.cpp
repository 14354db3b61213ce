#include "submit/RunResults.h"

namespace {

// The number with the place of its sign kept, as the lists have always been written; added in
// place, without a line of its own made first.
void appendListLine(QString &list, int number, const QString &name)
{
    list += u' ';
    list += QString::number(number);
    list += QLatin1String(". ");
    list += name;
    list += QLatin1String("\r\n");
}

} // namespace

void RunResults::recordSuccess(const QString &name)
{
    ++nSuccessCount;
    successNames.append(name);
    appendListLine(sSuccessList, nSuccessCount, name);
}

void RunResults::recordFailure(const QString &name)
{
    ++nFailureCount;
    failureNames.append(name);
    appendListLine(sFailureList, nFailureCount, name);
}
