#include "record/MaskedRequest.h"

#include "core/SecretMask.h"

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
    const EncodedProfile masked = maskedProfile(profile);
    const QString password =
        profile.password == MaskedRequest::kMask ? QString() : profile.password;
    QString out;
    out.reserve(engines.size() * 160 + 64);
    int missing = 0;
    for (qsizetype i = 0; i < engines.size(); ++i) {
        const EngineRecord &engine = engines.at(i);
        out.append(u'[')
            .append(QString::number(i + 1))
            .append(u"] ")
            .append(engine.EngineName)
            .append(u'\n');
        const bool post = isPost(engine.Method);
        if (password.isEmpty()) {
            // The request as buildSubmitRequest() forms it, filled straight into the text.
            const qsizetype mark = out.size();
            if (!engine.Action.isEmpty()) {
                if (post)
                    out.append(u"    POST ").append(engine.Action).append(u"\n    body: ");
                else
                    out.append(u"    GET ").append(engine.Action).append(u'?');
                if (appendSubmitData(out, engine, masked, files)) {
                    out.append(u'\n');
                    continue;
                }
                out.truncate(mark);
            }
            ++missing;
            out.append(u"    not sent: no request built\n");
            continue;
        }
        const QString data = getSubmitData(engine, masked, files);
        if (!isSendable(engine.Action, data)) {
            ++missing;
            out.append(u"    not sent: no request built\n");
            continue;
        }
        const SubmitRequest request = buildSubmitRequest(engine.Method, engine.Action, data);
        out.append(u"    ")
            .append(request.operation)
            .append(u' ')
            .append(maskPassword(request.url, password))
            .append(u'\n');
        if (post)
            out.append(u"    body: ").append(maskPassword(request.body, password)).append(u'\n');
    }
    out.append(QStringLiteral("%1 engines, %2 requests, nothing sent.\n")
                   .arg(engines.size())
                   .arg(engines.size() - missing));
    if (unsendable)
        *unsendable = missing;
    return out.toUtf8();
}
