#pragma once

#include <QString>
#include <QStringView>

// Text as a JSON string literal, quotes included: what the batch form's placeholders are filled
// with, so no page address or key can close the string or the body early.
namespace JsonText {

// Quotes, backslashes and control characters are escaped; other characters pass as they are
// (the body goes out as UTF-8). A lone surrogate half, which UTF-8 cannot carry, becomes
// U+FFFD; U+2028 and U+2029 are escaped so the body is safe for JavaScript readers as well,
// and U+FEFF, which a reader may drop as a byte order mark.
QString quoted(QStringView text);

} // namespace JsonText
