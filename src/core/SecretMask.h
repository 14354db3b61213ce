#pragma once

#include <QString>

// Masks a secret in text a server or the client may echo: wherever it stands as it was sent
// (URL-encoded), with its escapes in either letter case or in place of plain characters, with
// '+' or "%20" for a space, or decoded, the mask stands instead.
QString maskSecret(QString text, const QString &encodedSecret, const QString &mask);
