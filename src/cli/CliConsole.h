#pragma once

#include <QString>

// Standard output and standard error of the program: whole lines, and on a terminal one
// progress line that updates in place below them.
class CliConsole
{
public:
    CliConsole();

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

private:
    void writeTo(int fd, const QByteArray &bytes);

    bool m_terminal = false;
    QString m_progress;
};
