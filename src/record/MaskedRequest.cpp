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
    out.bodySize = buildSubmitRequest(engine.Method, engine.Action, data).body.toUtf8().size();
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

QByteArray previewText(const QVector<EngineRecord> &engines, const QVector<MaskedRequest> &requests)
{
    qsizetype size = 64;
    for (const MaskedRequest &r : requests)
        size += r.request.url.size() + r.request.body.size() + 48;
    QString out;
    out.reserve(size);
    int unsendable = 0;
    for (qsizetype i = 0; i < requests.size() && i < engines.size(); ++i) {
        const MaskedRequest &r = requests.at(i);
        out.append(u'[').append(QString::number(i + 1)).append(u"] ").append(engines.at(i).EngineName).append(u'\n');
        if (!r.sendable) {
            ++unsendable;
            out.append(u"    not sent: no request built\n");
            continue;
        }
        out.append(u"    ").append(r.request.operation).append(u' ').append(r.request.url).append(u'\n');
        if (r.request.operation == QLatin1String("POST"))
            out.append(u"    body: ").append(r.request.body).append(u'\n');
    }
    out.append(QStringLiteral("%1 engines, %2 requests, nothing sent.\n")
                   .arg(requests.size())
                   .arg(requests.size() - unsendable));
    return out.toUtf8();
}
