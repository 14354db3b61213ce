#include "record/MaskedRequest.h"

#include "core/SecretMask.h"
#include "record/PreviewWriter.h"

const QString MaskedRequest::kMask = QStringLiteral("*****");

QString maskPassword(QString text, const QString &encodedPassword)
{
    return maskSecret(std::move(text), encodedPassword, MaskedRequest::kMask);
}

MaskedRequest maskedRequest(const EngineRecord &engine, const EncodedProfile &profile,
                            const SubmitDataFiles &files)
{
    const QString data = getSubmitData(engine, profile, files);
    if (!isSendable(engine.Action, data)) {
        MaskedRequest out;
        out.request.url = maskPassword(engine.Action, profile.password);
        return out;
    }
    // Filled again with the mask as the password, so the mask stands exactly where the
    // password went; what is left of the password elsewhere is masked after.
    MaskedRequest out = previewRequest(engine, maskedProfile(profile), profile.password, files);
    out.sendable = true;
    // A POST sends the filled data as its body; a GET has none.
    out.bodySize = isPost(engine.Method) ? data.toUtf8().size() : 0;
    return out;
}

EncodedProfile maskedProfile(EncodedProfile profile)
{
    profile.password = MaskedRequest::kMask;
    return profile;
}

MaskedRequest previewRequest(const EngineRecord &engine, const EncodedProfile &masked,
                             const QString &encodedPassword, const SubmitDataFiles &files)
{
    // The mask is left as it stands: replacing it by itself would only cost a pass.
    const QString password = encodedPassword == MaskedRequest::kMask ? QString() : encodedPassword;
    MaskedRequest out;
    const QString data = getSubmitData(engine, masked, files);
    out.sendable = isSendable(engine.Action, data);
    if (!out.sendable) {
        out.request.url = maskPassword(engine.Action, password);
        return out;
    }
    out.request = buildSubmitRequest(engine.Method, engine.Action, data);
    out.request.url = maskPassword(std::move(out.request.url), password);
    out.request.body = maskPassword(std::move(out.request.body), password);
    return out;
}

QByteArray previewText(const QVector<EngineRecord> &engines, const EncodedProfile &profile,
                       const SubmitDataFiles &files, int *unsendable)
{
    PreviewWriter writer(profile, files);
    for (const EngineRecord &engine : engines)
        writer.add(engine);
    QByteArray out = writer.finish();
    if (unsendable)
        *unsendable = writer.unsendable();
    return out;
}
