#pragma once

#include <QByteArray>
#include <QString>

// Small helpers for tests that work on real files.
namespace Fixtures {

// The path of a fixture file under tests/data.
QString path(const QString &name);

QByteArray readBytes(const QString &path);
bool writeBytes(const QString &path, const QByteArray &bytes);

// Copies the bundled country and category lists into a data directory (ending in a separator),
// as a new data directory is seeded. False when either could not be copied.
bool copyBundledLists(const QString &dataDirectory);

} // namespace Fixtures
