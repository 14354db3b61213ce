#include "submit/RunResults.h"

namespace {

// The number with the place of its sign kept, as the lists have always been written.
QString listLine(int number, const QString &name)
{
    return u' ' + QString::number(number) + QStringLiteral(". ") + name + QStringLiteral("\r\n");
}

} // namespace

void RunResults::recordSuccess(const QString &name)
{
    ++nSuccessCount;
    successNames.append(name);
    sSuccessList += listLine(nSuccessCount, name);
}

void RunResults::recordFailure(const QString &name)
{
    ++nFailureCount;
    failureNames.append(name);
    sFailureList += listLine(nFailureCount, name);
}
