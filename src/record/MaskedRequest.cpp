#include "record/MaskedRequest.h"

const QString MaskedRequest::kMask = QStringLiteral("*****");

QString maskPassword(QString text, const QString &encodedPassword)
{
    if (!encodedPassword.isEmpty())
        text.replace(encodedPassword, MaskedRequest::kMask);
    return text;
}

MaskedRequest maskedRequest(const EngineRecord &engine, const EncodedProfile &profile,
                            const SubmitDataFiles &files)
{
    MaskedRequest out;
    const QString data = getSubmitData(engine, profile, files);
    out.sendable = isSendable(engine.Action, data);
    if (!out.sendable) {
        out.request.url = maskPassword(engine.Action, profile.password);
        return out;
    }
    const SubmitRequest real = buildSubmitRequest(engine.Method, engine.Action, data);
    out.bodySize = real.body.toUtf8().size();
    // Filled again with the mask as the password, so the mask stands exactly where the
    // password went; what is left of the password elsewhere is masked after.
    EncodedProfile masked = profile;
    masked.password = MaskedRequest::kMask;
    const SubmitRequest shown = buildSubmitRequest(engine.Method, engine.Action,
                                                   getSubmitData(engine, masked, files));
    out.request.operation = shown.operation;
    out.request.url = maskPassword(shown.url, profile.password);
    out.request.body = maskPassword(shown.body, profile.password);
    return out;
}
