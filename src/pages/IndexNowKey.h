#pragma once

#include <QString>

class QRandomGenerator;

// The site's IndexNow key: made at random, and published as <key>.txt holding it.
namespace IndexNowKey {

constexpr int kLength = 32;

// 32 letters and digits drawn from the source (the system's secure generator by default).
QString make(QRandomGenerator *source = nullptr);

// A key this program writes as a file name: 8 to 128 letters, digits and hyphens, nothing that
// could reach another folder.
bool isValid(const QString &key);

// Writes <key>.txt holding exactly the key into folder, whole or not at all. False, with the
// reason in *error, for an invalid key or a file that could not be written.
bool saveFile(const QString &folder, const QString &key, QString *path, QString *error);

} // namespace IndexNowKey
