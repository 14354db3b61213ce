#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads a file whole, telling a missing or unreadable file apart from an empty one.
namespace FileBytes {

// The file's bytes, or nothing when it is missing, not a file, or a read fails part-way.
std::optional<QByteArray> read(const QString &path);

} // namespace FileBytes
