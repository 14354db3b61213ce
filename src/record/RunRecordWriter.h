#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Appends the lines of one run record to its file: each batch goes to the system at once, the
// disk is synced once when the record is closed. A write that fails part-way is cut back, so
// the file always ends with a whole line.
class RunRecordWriter
{
public:
    explicit RunRecordWriter(const QString &path);
    ~RunRecordWriter();
    RunRecordWriter(const RunRecordWriter &) = delete;
    RunRecordWriter &operator=(const RunRecordWriter &) = delete;

    // Appends whole lines; false when they could not all be written, the file then left as it
    // was before the call.
    bool append(const QByteArray &lines);
    // Syncs what was written to the disk and closes the file; false when that failed.
    bool close();

private:
    QFile m_file;
    qint64 m_size = 0; // bytes of whole lines in the file
    bool m_broken = false; // a cut-off batch could not be taken back
};
