#pragma once

#include <QString>

#include <optional>

// A password or key, never from the command line (it would stand in the process list): from an
// environment variable the user names, or typed at a prompt that does not echo.
namespace CliSecret {

// The variable's value; nothing, with the reason in *error, when it is not set.
std::optional<QString> fromEnvironment(const QString &variable, QString *error);

// True when standard input is a terminal a prompt can be typed at.
bool canPrompt();

// Asks on the terminal without echo; nothing when the input ended or Ctrl+C was pressed.
std::optional<QString> prompt(const QString &label);

} // namespace CliSecret
