#pragma once

#include <QString>

// The welcome page the status window shows while no answer is shown: created when missing,
// never rewritten, so a page the user changed stays as it is.
namespace WelcomePage {

// The page as it is created.
QString document();

// Writes the page at path unless a file is already there; false when it is missing and could
// not be written.
bool ensure(const QString &path);

} // namespace WelcomePage
