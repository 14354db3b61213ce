#pragma once

#include <QString>

// The text with every CR LF pair replaced by one space; a lone CR or LF stays as it is.
// Free text such as the description passes through it before it becomes a single-line value.
QString removeCrLf(const QString &sData);
