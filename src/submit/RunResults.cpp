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
    sSuccessItems += QStringLiteral("<li>") + name.toHtmlEscaped();
    sSuccessList += listLine(nSuccessCount, name);
}

void RunResults::recordFailure(const QString &name)
{
    ++nFailureCount;
    sFailureItems += QStringLiteral("<li>") + name.toHtmlEscaped();
    sFailureList += listLine(nFailureCount, name);
}
