#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The one place where bytes of the program's files become text and back: a file that is
// valid UTF-8 is UTF-8, anything else is Windows-1252 (the data of the program's Windows years).
namespace TextCodec {

bool isUtf8(QByteArrayView bytes);

// Decodes bytes by the rule above; a leading UTF-8 byte-order mark is dropped.
QString decode(QByteArrayView bytes);
QString decodeWindows1252(QByteArrayView bytes);
// UTF-8 text without its leading byte-order mark; any later U+FEFF is kept.
QString decodeUtf8(QByteArrayView bytes);
// UTF-8 text with every U+FEFF kept, also a first one: for a piece cut out of a file.
QString decodeUtf8Exact(QByteArrayView bytes);

// Text as the program writes it: UTF-8.
QByteArray encode(QStringView text);

// Windows-1252 bytes of the text; false when a character has no Windows-1252 byte.
bool encodeWindows1252(QStringView text, QByteArray &out);

// The whole file decoded, or nothing when it is missing, not a file, or cannot be read.
std::optional<QString> readTextFile(const QString &path);

} // namespace TextCodec
