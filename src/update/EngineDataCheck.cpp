/*
 * Reads the bytes as a flat run of fields taken seven at a time, counting engines until a record
 * opens with END; whatever follows that record is not looked at.
 */
#include "update/EngineDataCheck.h"

#include "core/FieldReader.h"
#include "core/TextCodec.h"

#include <array>

namespace {

constexpr QByteArrayView kEndRecord("END");
constexpr QByteArrayView kBom("\xEF\xBB\xBF", 3);
constexpr int kFieldsPerRecord = 7;

} // namespace

namespace EngineDataCheck {

std::optional<QString> fault(QByteArrayView bytes)
{
    QByteArrayView text = bytes;
    if (text.startsWith(kBom) && TextCodec::isUtf8(text))
        text = text.sliced(kBom.size());
    FieldScanner<QByteArrayView> reader(text);
    int engines = 0;
    while (!reader.atEnd()) {
        std::array<QByteArrayView, kFieldsPerRecord> fields;
        for (QByteArrayView &field : fields) {
            qsizetype begin = 0;
            qsizetype length = 0;
            if (!reader.next(begin, length))
                return QStringLiteral("it ends inside a record, as a download cut short does");
            field = text.sliced(begin, length);
        }
        // The END record needs its seven fields too, as all seven are read before the first is
        // compared.
        if (fields[0] == kEndRecord) {
            if (engines == 0)
                return QStringLiteral("it lists no engine");
            return std::nullopt;
        }
        // A record without its name, method or request template is passed over, not refused.
        if (!fields[0].isEmpty() && !fields[4].isEmpty() && !fields[6].isEmpty())
            ++engines;
    }
    return QStringLiteral("it has no END record, as a download cut short or a web page has not");
}

} // namespace EngineDataCheck
