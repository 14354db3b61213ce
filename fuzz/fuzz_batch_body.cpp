// The batch body on arbitrary values: whatever the host, key, key location and page addresses
// hold (raw UTF-16, lone surrogate halves and controls included), the starter template filled
// with them is JSON that reads back field by field.
#include "SanitizerOptions.h"
#include "submit/BatchForm.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

const QString kBody = QStringLiteral("{\"host\": <host>, \"key\": <password>, \"keyLocation\": "
                                     "<keylocation>, \"urlList\": [<urllist>]}");

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// What a value reads back as: a lone surrogate half becomes U+FFFD.
QString expected(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            out += c;
            out += value.at(++i);
        } else {
            out += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return out;
}

} // namespace

// The input is UTF-16 code units; unit 0xFFFF separates host, key, key location and the pages.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    QStringList parts = text.split(QChar(0xFFFF));
    while (parts.size() < 3)
        parts.append(QString());
    const BatchValues values {parts.at(0), parts.at(1), parts.at(2), parts.mid(3)};

    const QByteArray body = BatchForms::fill(kBody, values);
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(body, &error).object();
    check(error.error == QJsonParseError::NoError);
    check(json.value(u"host").toString() == expected(values.host));
    check(json.value(u"key").toString() == expected(values.key));
    check(json.value(u"keyLocation").toString() == expected(values.keyLocation));
    const QJsonArray list = json.value(u"urlList").toArray();
    check(list.size() == values.urls.size());
    for (qsizetype i = 0; i < values.urls.size(); ++i)
        check(list.at(i).toString() == expected(values.urls.at(i)));
    return 0;
}
