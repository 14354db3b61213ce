#pragma once

#include <QString>

// Standard output and standard error of the program: whole lines, and on a terminal one
// progress line that updates in place below them. Off a terminal, lines are held back in
// blocks and sent before any error, any other output and at the end.
class CliConsole
{
public:
    CliConsole();
    ~CliConsole();
    CliConsole(const CliConsole &) = delete;
    CliConsole &operator=(const CliConsole &) = delete;

    bool isTerminal() const { return m_terminal; }

    // A line on standard output; a progress line shown is cleared first and shown again after.
    void line(const QString &text);
    // Text already in lines, as it stands, on standard output.
    void write(const QByteArray &lines);
    // A line on standard error.
    void error(const QString &text);
    // The progress line; nothing when standard output is not a terminal.
    void progress(const QString &text);
    void endProgress();
    // Sends the lines held back off a terminal.
    void flush();

private:
    void writeTo(int fd, const QByteArray &bytes);

    bool m_terminal = false;
    QString m_progress;
    QByteArray m_pending; // lines not yet written, off a terminal only
};
