#pragma once

#include <QString>

class ProfileEditor;

// Where a session's pages come from, kept in section "Pages" of the session file: a sitemap's
// address, or a local file of one address a line. With neither the site's robots.txt is asked,
// then <URL>/sitemap.xml. A file without the section reads as neither.
struct SessionPages {
    // How long an acceptance of a page without lastmod keeps it from counting as changed.
    static constexpr int kDefaultRecentDays = 7;
    static constexpr int kMaxRecentDays = 3650;

    QString sitemap;
    QString list;
    // RecentDays=; a missing or unreadable value reads as the default.
    int recentDays = kDefaultRecentDays;

    friend bool operator==(const SessionPages &, const SessionPages &) = default;
};

// Sitemap= wins when a file holds both keys.
SessionPages loadSessionPages(const QString &sFileName);

// Writes the one source given and removes the other key; with neither, removes both, and a
// file without the section keeps every byte. RecentDays= is written only when it is not the
// default. Everything else in the file stays. False when the file could not be written, a
// value is longer than a session value can be read back, or the days are out of range.
bool saveSessionPages(const QString &sFileName, const SessionPages &pages);

// The edit saveSessionPages makes, for a caller that writes more in the same go. False, with
// nothing changed, when a value is too long or the days are out of range.
bool editSessionPages(ProfileEditor &editor, const SessionPages &pages);
