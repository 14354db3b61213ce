/*
 * Reads an engine's batch template from the request-data file, tells whether it can be sent, and
 * fills it to make the request body. fill() walks the template once from left to right, copying
 * plain text and swapping known placeholders for JSON literals.
 */
#include "submit/BatchForm.h"

#include "core/JsonString.h"
#include "core/ProfileFile.h"

#include <QStringView>

bool BatchForm::isUsable() const
{
    return BatchForms::isJsonMethod(method) && !action.isEmpty() && !data.isEmpty();
}

// Folds only a to z by hand, so neither locale nor Unicode rules play a part: the long s, which
// Unicode folds to s, does not match. The equal sizes checked first keep the indexing in range.
bool BatchForms::isJsonMethod(const QString &method)
{
    const QStringView word(kJsonMethod);
    if (method.size() != word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char16_t c = method.at(i).unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (c != word.at(i).unicode())
            return false;
    }
    return true;
}

BatchForm BatchForms::read(const QString &requestDataFile, const QString &engineName)
{
    const ProfileSnapshot reader(requestDataFile);
    return {reader.read(engineName, QStringLiteral("BatchMethod")),
            reader.read(engineName, QStringLiteral("BatchAction")),
            reader.read(engineName, QStringLiteral("BatchData"))};
}

QByteArray BatchForms::fill(const QString &data, const BatchValues &values)
{
    constexpr auto kStrict = JsonString::Style::Strict;
    QByteArray out;
    // Only an estimate to save reallocations: each URL counts two quotes and a comma. Escapes or
    // non-ASCII text may need more, and the array then grows by itself.
    qsizetype size =
        data.size() + values.host.size() + values.key.size() + values.keyLocation.size() + 16;
    for (const QString &url : values.urls)
        size += url.size() + 3;
    out.reserve(size);
    qsizetype from = 0;
    while (from < data.size()) {
        const qsizetype open = data.indexOf(u'<', from);
        const qsizetype close = open < 0 ? -1 : data.indexOf(u'>', open + 1);
        // With no complete placeholder left, the rest is plain text, including a "<" that is never
        // closed.
        if (close < 0) {
            out += QStringView(data).mid(from).toUtf8();
            break;
        }
        out += QStringView(data).mid(from, open - from).toUtf8();
        // The name runs from the first "<" to the next ">", so "<b<host>" yields the unknown name
        // "b<host" and is copied unchanged.
        const QStringView name = QStringView(data).mid(open + 1, close - open - 1);
        if (name.compare(u"host", Qt::CaseInsensitive) == 0) {
            JsonString::append(out, values.host, kStrict);
        } else if (name.compare(u"password", Qt::CaseInsensitive) == 0) {
            JsonString::append(out, values.key, kStrict);
        } else if (name.compare(u"keylocation", Qt::CaseInsensitive) == 0) {
            JsonString::append(out, values.keyLocation, kStrict);
        } else if (name.compare(u"urllist", Qt::CaseInsensitive) == 0) {
            // The template supplies the array's brackets, and each literal brings its own quotes:
            // [<urllist>] with two URLs becomes ["u1","u2"], and with none [].
            for (qsizetype i = 0; i < values.urls.size(); ++i) {
                if (i > 0)
                    out += ',';
                JsonString::append(out, values.urls.at(i), kStrict);
            }
        } else {
            out += QStringView(data).mid(open, close - open + 1).toUtf8();
        }
        from = close + 1;
    }
    return out;
}
