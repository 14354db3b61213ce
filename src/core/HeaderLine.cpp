#include "core/HeaderLine.h"

HeaderLine HeaderLine::parse(QByteArrayView raw)
{
    const QByteArrayView line = raw.trimmed();
    HeaderLine out;
    if (line.startsWith("HTTP/")) {
        // A new answer: an interim one, a redirect's or the final one.
        out.kind = Kind::Status;
        const qsizetype space = line.indexOf(' ');
        const QByteArrayView rest = space < 0 ? QByteArrayView() : line.sliced(space + 1);
        const qsizetype reason = rest.indexOf(' ');
        const int status = (reason < 0 ? rest : rest.first(reason)).toInt();
        out.status = status >= 100 && status <= 999 ? status : 0;
        if (reason >= 0)
            out.value = rest.sliced(reason + 1).trimmed().toByteArray();
    } else if (line.isEmpty()) {
        out.kind = Kind::End;
    } else if (line.size() > 9 && qstrnicmp(line.data(), 9, "location:", 9) == 0) {
        out.kind = Kind::Location;
        out.value = line.sliced(9).trimmed().toByteArray();
    }
    return out;
}
