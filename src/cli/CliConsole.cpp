#include "cli/CliConsole.h"

#include <QByteArray>

#include <unistd.h>

#include <utility>

namespace {

const QByteArray kClearLine = "\r\x1b[K";
// Off a terminal, lines go out in blocks of about this size, as a buffered stream would send
// them, instead of a write per engine.
constexpr qsizetype kBlock = 4096;

} // namespace

CliConsole::CliConsole()
    : m_terminal(::isatty(STDOUT_FILENO) == 1)
{ }

CliConsole::~CliConsole()
{
    flush();
}

void CliConsole::flush()
{
    if (m_pending.isEmpty())
        return;
    const QByteArray bytes = std::exchange(m_pending, QByteArray());
    writeTo(STDOUT_FILENO, bytes);
}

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
    if (!m_terminal) {
        m_pending += text.toUtf8();
        m_pending += '\n';
        if (m_pending.size() >= kBlock)
            flush();
        return;
    }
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
    flush(); // what came before it stays before it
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
    flush();
    writeTo(STDOUT_FILENO, lines);
}
