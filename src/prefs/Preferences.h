#pragma once

#include <QString>

#include <optional>

class Inet;
class PreferenceStore;

// The current preferences: how the main HTTP client connects and how long it waits.
struct Preferences {
    int AccessType = 0; // Inet::Access code: 0 default, 1 direct, 2 named proxy
    QString Proxy;
    int TimeOut = 0; // seconds
};

// Reads "AccessType", "Proxy" and "TimeOut" in that order. A stored number that is no number
// or does not fit 16 bits stops the reading there: the values read before it are kept, the
// others keep what they had, and the message for the user is returned.
std::optional<QString> readPreferences(PreferenceStore &store, Preferences &preferences);

// AccessType and RequestTimeout always; the proxy only when it is in use, so the client keeps
// its proxy text otherwise.
void applyPreferences(const Preferences &preferences, Inet &client);

// Writes the three values, in the order the store is read; false when the store failed.
bool writePreferences(const Preferences &preferences, PreferenceStore &store);
