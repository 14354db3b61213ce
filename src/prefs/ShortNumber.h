#pragma once

#include <QStringView>

// Turns the stored text of a numeric setting into a 16-bit signed number, telling a text that
// is no number apart from one that does not fit.
namespace ShortNumber {

enum class Outcome { Ok, NotANumber, OutOfRange };

// Blanks around the number and one leading sign are allowed; nothing else but ASCII digits.
// value is set only when the outcome is Ok.
Outcome parse(QStringView text, int &value);

} // namespace ShortNumber
