/*
 * Moves the preferences between the text store, the struct and the HTTP client. The store holds
 * numbers as text, so reading goes through ShortNumber::parse and writing through QString::number.
 * Each function handles the whole struct, so callers need not know the keys.
 */
#include "prefs/Preferences.h"

#include "core/Inet.h"
#include "prefs/PreferenceStore.h"
#include "prefs/ShortNumber.h"

namespace {

const QString kAccessType = QStringLiteral("AccessType");
const QString kProxy = QStringLiteral("Proxy");
const QString kTimeOut = QStringLiteral("TimeOut");

// The number stored under key, or the message that explains why it cannot be used.
std::optional<QString> readNumber(const PreferenceStore &store, const QString &key,
                                  const QString &defaultValue, int &value)
{
    // The default takes the same path as stored text, so a missing key gives 0 or 30 through
    // parse.
    const QString text = store.value(key, defaultValue);
    switch (ShortNumber::parse(text, value)) {
    case ShortNumber::Outcome::Ok:
        return std::nullopt;
    case ShortNumber::Outcome::NotANumber:
        return QStringLiteral(
                   "The stored setting \"%1\" holds \"%2\", which is not a whole number.")
            .arg(key, text);
    case ShortNumber::Outcome::OutOfRange:
        return QStringLiteral("The stored setting \"%1\" holds \"%2\", which is outside the range "
                              "-32768 to 32767.")
            .arg(key, text);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> readPreferences(PreferenceStore &store, Preferences &preferences)
{
    // An empty optional means success; a message returned here leaves Proxy and TimeOut untouched.
    if (auto message = readNumber(store, kAccessType, QStringLiteral("0"), preferences.AccessType))
        return message;
    preferences.Proxy = store.value(kProxy, QString());
    return readNumber(store, kTimeOut, QStringLiteral("30"), preferences.TimeOut);
}

void applyPreferences(const Preferences &preferences, Inet &client)
{
    if (preferences.AccessType == Inet::icNamedProxy)
        client.setProxy(preferences.Proxy);
    client.setAccessType(preferences.AccessType);
    client.setRequestTimeout(preferences.TimeOut);
}

bool writePreferences(const Preferences &preferences, PreferenceStore &store)
{
    store.setValue(kAccessType, QString::number(preferences.AccessType));
    store.setValue(kProxy, preferences.Proxy);
    store.setValue(kTimeOut, QString::number(preferences.TimeOut));
    // setValue changes only the store's memory; this one flush saves all three values, so its
    // result covers them together.
    return store.flush();
}
