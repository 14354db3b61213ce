#pragma once

#include <QString>
#include <QStringView>

// The text up to its first NUL character (all of it when there is none).
QString cutAtNul(QStringView text);

// The text with CR LF appended: how the program ends a file it writes whole.
QString withCrLf(const QString &text);
