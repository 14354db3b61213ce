#pragma once

#include <QString>

// The program's one URL encoder for values put into engine requests. Each character is looked
// at once: the characters of a fixed set become their escape (a double quote becomes "%27",
// like the apostrophe), a space becomes "+", and everything else, letters outside ASCII
// included, is copied unchanged.
QString convertString(const QString &sMyString);
