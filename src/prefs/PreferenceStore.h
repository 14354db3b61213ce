#pragma once

#include <QString>

class QSettings;

// The preferences as text in the per-user settings store, under the group "Preference".
class PreferenceStore
{
public:
    explicit PreferenceStore(QSettings &settings);

    // The stored text of the key, or defaultValue when the key is missing.
    QString value(const QString &key, const QString &defaultValue) const;
    void setValue(const QString &key, const QString &value);

    // Writes pending changes out; false when the store could not be written.
    bool flush();

private:
    QSettings &m_settings;
};
