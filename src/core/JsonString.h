#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// A JSON string literal, quotes included, written straight into bytes: the run record's lines
// and the batch bodies, without building a document for each.
namespace JsonString {

enum class Style {
    // As QJsonDocument's compact form writes it: '"', '\\' and control characters escaped, the
    // rest in UTF-8, a lone surrogate half (which UTF-8 cannot hold) as \uXXXX. The run record
    // has always been written so.
    Compact,
    // For bodies other programs read: also DEL, U+2028 and U+2029 (unsafe for JavaScript
    // readers) and U+FEFF (which a reader may drop as a byte order mark) escaped, and a lone
    // surrogate half sent as U+FFFD.
    Strict,
};

void append(QByteArray &out, QStringView text, Style style = Style::Compact);

// The same as text.
QString quoted(QStringView text, Style style = Style::Compact);

} // namespace JsonString
