#pragma once

#include <QString>

#include <memory>

// One-value access to profile (INI) files: sections of key=value entries.
//
// Section names and keys compare without letter case; blanks around keys and values are not
// part of them; the first section of a name and its first entry of a key win; one pair of
// matching quotes around a value is dropped. A value read has at most 254 characters.
//
// Reads are served from a per-file cache that is checked against the file's status on every
// read and dropped by every write through these functions.

inline constexpr int kProfileValueLimit = 254;

// The value, or the empty text for a missing file, section or key.
QString readProfileString(const QString &path, const QString &section, const QString &key);

// The file as it is now, for many reads in a row: one status check (and a parse when the file
// changed) at construction, then look-ups only. Reads give what readProfileString would have
// given at that moment.
class ProfileSnapshot
{
public:
    explicit ProfileSnapshot(const QString &path);
    QString read(const QString &section, const QString &key) const;

private:
    std::shared_ptr<const struct ParsedProfile> m_file;
};

// Sets the value (the empty text keeps the entry with nothing after "="), creating the file and
// the section as needed. Every other byte of the file stays as it was. A write that cannot be
// done leaves the old file whole; nothing is reported.
void writeProfileString(const QString &path, const QString &section, const QString &key,
                        const QString &value);

// Called with no value: removes the entry of that key from the section, keeping the section
// line. A missing file, section or entry changes nothing.
void writeProfileString(const QString &path, const QString &section, const QString &key);

// Forgets every cached file (tests use it to measure a cold read).
void clearProfileCache();
