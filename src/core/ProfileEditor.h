#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Changes a profile file's bytes one value at a time, keeping every byte it does not change,
// for a caller that reads the file once and writes it once. Sections and entries are found by
// the same grammar the reader uses.
//
// A Windows-1252 file stays one while it can hold the text; one that must take a character it
// cannot hold, or whose edit would make it read as UTF-8, becomes UTF-8 as a whole.
class ProfileEditor
{
public:
    explicit ProfileEditor(QByteArray bytes);

    const QByteArray &bytes() const { return m_bytes; }

    // Sets the value in the first section of the name, replacing its first entry of the key or
    // adding one after its last entry; adds the section at the end when there is none. Line
    // breaks in the section, key or value become spaces: each stays on its own line.
    void set(const QString &section, const QString &key, const QString &value);

    // Removes the first entry of the key from the first section of the name.
    void remove(const QString &section, const QString &key);

    // Removes every entry of the key from every section of the name, however often the
    // section occurs: nothing of it is left for any reader to find.
    void removeEverywhere(const QString &section, const QString &key);

private:
    // What a look-up found, as line indexes; -1 for nothing.
    struct Found {
        qsizetype section = -1;
        qsizetype entry = -1;
        qsizetype lastEntry = -1;
        qsizetype valueStart = 0; // in characters of the entry's decoded line
    };
    struct Line {
        qsizetype start; // first byte of the line
        qsizetype end; // first byte of its line end (or the end of the file)
        qsizetype next; // first byte of the following line
    };

    void reset(QByteArray bytes);
    QString lineText(qsizetype index) const;
    qsizetype byteOffset(qsizetype index, qsizetype chars) const;
    Found find(const QString &section, const QString &key) const;
    bool encodeLine(const QString &text, QByteArray &out) const;
    // Takes the edited bytes; false (nothing taken) when they would change the file's encoding.
    bool take(QByteArray out);
    void becomeUtf8();

    QByteArray m_bytes;
    bool m_utf8 = false;
    std::vector<Line> m_lines;
};
