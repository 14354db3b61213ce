#pragma once

#include "profile/SiteProfile.h"

#include <QString>
#include <QStringList>

// Session files: a site profile kept in section "Web Site Info" of a profile file, one key per
// field. The password is never stored by the program, but one found in a file is read.

// The profile of a new session: URL "http://", category "Business", the first country of the
// list ("United States" for an empty list), everything else empty.
SiteProfile newSession(const QStringList &countryList);

// Reads every field from the file; a missing or unreadable file, section or key empties its
// field, except that an empty URL reads as "http://" and an empty category as "Business".
SiteProfile loadSessionFile(const QString &sFileName);

// Writes every field but the password (the description on one line) and removes a password
// the file holds. Other sections and keys stay. The file changes as a whole or not at all;
// false when it could not be written.
bool saveSessionFile(const QString &sFileName, const SiteProfile &profile);

// The same for the session read from sSource (empty for a new session). Saved into its own file,
// the file keeps every byte but the profile's. Saved into another file, that file's pages
// section takes the session's values (those of SessionPages for a new or an older session) in
// the same write, so the session saved is the session the windows had; the rest of that file
// stays.
bool saveSessionFile(const QString &sFileName, const SiteProfile &profile, const QString &sSource);
