#pragma once

#include <QByteArray>
#include <QString>

// Small helpers for tests that work on real files.
namespace Fixtures {

// The path of a fixture file under tests/data.
QString path(const QString &name);

QByteArray readBytes(const QString &path);
bool writeBytes(const QString &path, const QByteArray &bytes);

// Delivers the events posted so far and those they post in turn, round after round: whatever a
// queued continuation (the next piece of a reading, a posted state report) would still do has
// been done when it returns. Timers and the network are not waited for.
void flushPostedEvents(int rounds = 1000);

// Copies the bundled country and category lists into a data directory (ending in a separator),
// as a new data directory is seeded. False when either could not be copied.
bool copyBundledLists(const QString &dataDirectory);

} // namespace Fixtures
