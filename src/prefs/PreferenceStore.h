#pragma once

#include <QHash>
#include <QString>

class QSettings;

// The preferences as text in the per-user settings store, under the group "Preference". Values
// set are kept here and written out whole by flush, through a checked atomic write, so a save
// that does not fit leaves the store's file as it was.
class PreferenceStore
{
public:
    explicit PreferenceStore(QSettings &settings);

    // The text set in this store, else the stored text of the key, else defaultValue.
    QString value(const QString &key, const QString &defaultValue) const;
    void setValue(const QString &key, const QString &value);

    // The store's file.
    QString fileName() const;

    // Writes the values set out; false when the store's file could not be written (it then
    // keeps every byte it had, and the values stay set here for a later flush).
    bool flush();

private:
    QSettings &m_settings;
    QHash<QString, QString> m_values;
    bool m_dirty = false;
};
