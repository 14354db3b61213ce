#include "core/RequestResult.h"

QString failureWords(RequestResult::Failure failure, int timeoutSeconds)
{
    using Failure = RequestResult::Failure;
    switch (failure) {
    case Failure::TimedOut:
        return QStringLiteral("time-out after %1 s").arg(timeoutSeconds);
    case Failure::Refused:
        return QStringLiteral("refused");
    case Failure::HostNotFound:
        return QStringLiteral("host not found");
    case Failure::Tls:
        return QStringLiteral("TLS");
    case Failure::CutOff:
        return QStringLiteral("cut off");
    case Failure::Capped:
        return QStringLiteral("capped");
    case Failure::HttpStatus:
        return QStringLiteral("HTTP status");
    case Failure::Redirect:
        return QStringLiteral("redirect not followed");
    case Failure::None:
    case Failure::Other:
        break;
    }
    return QStringLiteral("other");
}
