#pragma once

#include "core/ProfileGrammar.h"

#include <QString>

#include <functional>
#include <memory>

class ParsedProfile;
class ProfileCache;
class ProfileEditor;

// One-value access to profile (INI) files: sections of key=value entries, read and written by
// the grammar in ProfileGrammar.h.
//
// The first section of a name and its first entry of a key win; one pair of matching quotes
// around a value is dropped. A value read has at most kProfileValueLimit characters.
//
// Reads are served from a per-file cache that is checked against the file's status on every
// read and dropped by every write through these functions.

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
    // The parsed file, for reads of its bytes; null for a missing file.
    const ParsedProfile *file() const { return m_file.get(); }

private:
    std::shared_ptr<const ParsedProfile> m_file;
};

// Sets the value (the empty text keeps the entry with nothing after "="), creating the file and
// the section as needed. Every other byte of the file stays as it was. A write that cannot be
// done (a full disk, a folder that cannot be written) leaves the old file whole and gives false.
bool writeProfileString(const QString &path, const QString &section, const QString &key,
                        const QString &value);

// Called with no value: removes the entry of that key from the section, keeping the section
// line. A missing file, section or entry changes nothing. False when the file could not be
// read or rewritten.
bool writeProfileString(const QString &path, const QString &section, const QString &key);

// Several changes in one go: reads the file once (a missing one as empty), lets edit change its
// bytes and, when they changed, writes them once, whole. False when the file could not be read
// or written; the old file then stays as it was.
bool editProfileFile(const QString &path, const std::function<void(ProfileEditor &)> &edit);

// Forgets every cached file (tests use it to measure a cold read).
void clearProfileCache();

// The cache behind these functions (tests set its clock).
ProfileCache &profileCache();
