/*
 * Obtains a secret from a named environment variable, or byte by byte from standard input with
 * terminal echo switched off. An absent result means no value was obtained; a variable set to
 * nothing or an empty line gives an empty string, so a caller has to test for that itself.
 * prompt() writes its label to standard error, which keeps it out of redirected output.
 */
#include "cli/CliSecret.h"

#include <QByteArray>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace CliSecret {

std::optional<QString> fromEnvironment(const QString &variable, QString *error)
{
    const QByteArray name = variable.toLocal8Bit();
    if (!qEnvironmentVariableIsSet(name.constData())) {
        if (error)
            *error = QStringLiteral("the environment variable %1 is not set").arg(variable);
        return std::nullopt;
    }
    return qEnvironmentVariable(name.constData());
}

bool canPrompt()
{
    return ::isatty(STDIN_FILENO) == 1;
}

std::optional<QString> prompt(const QString &label)
{
    termios saved {};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // ECHONL still echoes the newline of Enter, so the next output starts on its own line.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // Shown once echo is off, so nothing typed after it can show.
    const QByteArray shown = label.toUtf8();
    [[maybe_unused]] const ssize_t n =
        ::write(STDERR_FILENO, shown.constData(), size_t(shown.size()));
    QByteArray typed;
    bool ended = false;
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got <= 0) {
            ended = true; // end of input, or a signal broke the read
            break;
        }
        if (c == '\n')
            break;
        typed += c;
    }
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (ended)
        return std::nullopt;
    if (typed.endsWith('\r'))
        typed.chop(1);
    // Decoded once complete, because one UTF-8 character can span several of the single-byte
    // reads.
    return QString::fromUtf8(typed);
}

} // namespace CliSecret
