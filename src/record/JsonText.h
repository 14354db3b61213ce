#pragma once

#include <QByteArray>
#include <QString>

// The pieces of a compact JSON line written straight into bytes, exactly as QJsonDocument's
// compact form writes them, without building a document for each record line.
namespace JsonText {

// The string in double quotes: '"', '\\' and control characters escaped as QJsonDocument
// escapes them, the rest in UTF-8; a lone surrogate, which UTF-8 cannot hold, as \uXXXX.
void appendString(QByteArray &out, QStringView text);

} // namespace JsonText
