#pragma once

#include <QByteArray>
#include <QByteArrayView>

// One line of an answer's headers as the client reads it: a status line, the blank line that
// ends the headers, a Location, a Retry-After, a Date, or anything else.
struct HeaderLine {
    enum class Kind { Status, End, Location, RetryAfter, Date, Other };
    Kind kind = Kind::Other;
    int status = 0; // of a status line; 0 when it names none
    QByteArray value; // a status line's reason phrase or the named header's value

    static HeaderLine parse(QByteArrayView line);
};
