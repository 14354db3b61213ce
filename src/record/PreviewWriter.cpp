/*
 * Gathers the preview in one string, which take() empties piece by piece while the counters run
 * on. An engine is filled straight into that string when there is no password left to look for;
 * otherwise its request is built apart, so that maskPassword can go over it first. finish() writes
 * the totals, so it belongs after the last add().
 */
#include "record/PreviewWriter.h"

#include "record/MaskedRequest.h"
#include "submit/SubmitRequest.h"

PreviewWriter::PreviewWriter(const EncodedProfile &profile, const SubmitDataFiles &files)
    : m_masked(maskedProfile(profile))
    , m_password(profile.password == MaskedRequest::kMask ? QString() : profile.password)
    , m_files(files)
{ }

void PreviewWriter::add(const EngineRecord &engine)
{
    QString &out = m_text;
    out.append(u'[')
        .append(QString::number(++m_engines))
        .append(u"] ")
        .append(engine.EngineName)
        .append(u'\n');
    const bool post = isPost(engine.Method);
    // Empty for a profile without a password as well as for one that holds the mask.
    if (m_password.isEmpty()) {
        // The request as buildSubmitRequest() forms it, filled straight into the text.
        const qsizetype mark = out.size();
        if (!engine.Action.isEmpty()) {
            if (post)
                out.append(u"    POST ").append(engine.Action).append(u"\n    body: ");
            else
                out.append(u"    GET ").append(engine.Action).append(u'?');
            if (appendSubmitData(out, engine, m_masked, m_files)) {
                out.append(u'\n');
                return;
            }
            // Takes back the address begun above, so the engine shows only its name and the "not
            // sent" line.
            out.truncate(mark);
        }
        ++m_unsendable;
        out.append(u"    not sent: no request built\n");
        return;
    }
    // The mask already stands in the password's field here; maskPassword below catches the
    // password elsewhere, as in the address itself.
    const QString data = getSubmitData(engine, m_masked, m_files);
    if (!isSendable(engine.Action, data)) {
        ++m_unsendable;
        out.append(u"    not sent: no request built\n");
        return;
    }
    const SubmitRequest request = buildSubmitRequest(engine.Method, engine.Action, data);
    out.append(u"    ")
        .append(request.operation)
        .append(u' ')
        .append(maskPassword(request.url, m_password))
        .append(u'\n');
    if (post)
        out.append(u"    body: ").append(maskPassword(request.body, m_password)).append(u'\n');
}

QByteArray PreviewWriter::take(qsizetype atLeast)
{
    // Counts UTF-16 units, not UTF-8 bytes. With atLeast 0 any text at all is handed out.
    if (m_text.size() < atLeast || m_text.isEmpty())
        return QByteArray();
    const QByteArray bytes = m_text.toUtf8();
    // The room stays for the next piece.
    m_text.resize(0);
    return bytes;
}

QByteArray PreviewWriter::finish()
{
    m_text.append(QStringLiteral("%1 engines, %2 requests, nothing sent.\n")
                      .arg(m_engines)
                      .arg(m_engines - m_unsendable));
    return take();
}
