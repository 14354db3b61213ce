/*
 * Sorts one raw header line into its kind by trying the cases in order: status line, blank line,
 * then the named headers through valueOf. The first match wins, and a line that matches none keeps
 * the defaults: Other, status 0 and an empty value.
 */
#include "core/HeaderLine.h"

namespace {

// The value after "name:" when the line is that header (letter case ignored); null otherwise.
QByteArrayView valueOf(QByteArrayView line, QByteArrayView name)
{
    if (line.size() <= name.size() || line.at(name.size()) != ':'
        || qstrnicmp(line.data(), name.size(), name.data(), name.size()) != 0)
        return {};
    const QByteArrayView value = line.sliced(name.size() + 1).trimmed();
    // Null means no match, so an empty value is made non-null: "Date:" still counts as a Date,
    // with nothing in it.
    return value.isNull() ? QByteArrayView("") : value;
}

} // namespace

HeaderLine HeaderLine::parse(QByteArrayView raw)
{
    const QByteArrayView line = raw.trimmed();
    HeaderLine out;
    if (line.startsWith("HTTP/")) {
        // A new answer: an interim one, a redirect's or the final one.
        out.kind = Kind::Status;
        // "HTTP/1.1 404 Not Found" leaves "404 Not Found", giving status 404 and value "Not
        // Found"; "HTTP/2 200" leaves the value empty.
        const qsizetype space = line.indexOf(' ');
        const QByteArrayView rest = space < 0 ? QByteArrayView() : line.sliced(space + 1);
        const qsizetype reason = rest.indexOf(' ');
        const int status = (reason < 0 ? rest : rest.first(reason)).toInt();
        out.status = status >= 100 && status <= 999 ? status : 0;
        if (reason >= 0)
            out.value = rest.sliced(reason + 1).trimmed().toByteArray();
    } else if (line.isEmpty()) {
        out.kind = Kind::End;
    } else if (const QByteArrayView location = valueOf(line, "location"); !location.isNull()) {
        out.kind = Kind::Location;
        out.value = location.toByteArray();
    } else if (const QByteArrayView wait = valueOf(line, "retry-after"); !wait.isNull()) {
        out.kind = Kind::RetryAfter;
        out.value = wait.toByteArray();
    } else if (const QByteArrayView date = valueOf(line, "date"); !date.isNull()) {
        out.kind = Kind::Date;
        out.value = date.toByteArray();
    }
    return out;
}
