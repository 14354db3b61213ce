#include "cli/CliConsole.h"

#include <QByteArray>

#include <unistd.h>

namespace {

const QByteArray kClearLine = "\r\x1b[K";

} // namespace

CliConsole::CliConsole()
    : m_terminal(::isatty(STDOUT_FILENO) == 1)
{ }

void CliConsole::writeTo(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return; // a closed pipe: the output has nowhere to go
        done += n;
    }
}

void CliConsole::line(const QString &text)
{
    QByteArray bytes;
    if (m_terminal && !m_progress.isEmpty())
        bytes += kClearLine;
    bytes += text.toUtf8() + '\n';
    if (m_terminal && !m_progress.isEmpty())
        bytes += m_progress.toUtf8();
    writeTo(STDOUT_FILENO, bytes);
}

void CliConsole::error(const QString &text)
{
    if (m_terminal && !m_progress.isEmpty())
        writeTo(STDOUT_FILENO, kClearLine);
    writeTo(STDERR_FILENO, text.toUtf8() + '\n');
    if (m_terminal && !m_progress.isEmpty())
        writeTo(STDOUT_FILENO, m_progress.toUtf8());
}

void CliConsole::progress(const QString &text)
{
    if (!m_terminal || text == m_progress)
        return;
    m_progress = text;
    writeTo(STDOUT_FILENO, kClearLine + text.toUtf8());
}

void CliConsole::endProgress()
{
    if (!m_terminal || m_progress.isEmpty())
        return;
    m_progress.clear();
    writeTo(STDOUT_FILENO, kClearLine);
}

void CliConsole::write(const QByteArray &lines)
{
    writeTo(STDOUT_FILENO, lines);
}
