#pragma once

#include <QByteArray>
#include <QString>

// Small helpers for tests that work on real files.
namespace Fixtures {

// The path of a fixture file under tests/data.
QString path(const QString &name);

QByteArray readBytes(const QString &path);
bool writeBytes(const QString &path, const QByteArray &bytes);

} // namespace Fixtures
