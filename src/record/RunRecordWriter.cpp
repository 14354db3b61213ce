#include "record/RunRecordWriter.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace {

bool syncToDisk(QFile &file)
{
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#elif defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

} // namespace

RunRecordWriter::RunRecordWriter(const QString &path)
    : m_file(path)
{ }

RunRecordWriter::~RunRecordWriter()
{
    close();
}

bool RunRecordWriter::append(const QByteArray &lines)
{
    if (m_broken)
        return false;
    if (lines.isEmpty())
        return true;
    // Opened at the first line: a run that records nothing leaves no file. Unbuffered, so each
    // batch is one write and nothing waits in a buffer of our own.
    if (!m_file.isOpen()
        && !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    if (m_file.write(lines) == lines.size()) {
        m_size += lines.size();
        return true;
    }
    // A full disk may have taken part of the batch: the file goes back to its last whole line.
    // When even that fails nothing more is appended: a line after a cut one would be lost to
    // the reader.
    m_broken = !m_file.resize(m_size) || !m_file.seek(m_size);
    return false;
}

bool RunRecordWriter::close()
{
    if (!m_file.isOpen())
        return true;
    const bool synced = syncToDisk(m_file);
    m_file.close();
    return synced;
}
