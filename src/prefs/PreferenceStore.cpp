#include "prefs/PreferenceStore.h"

#include <QSettings>

namespace {

QString groupKey(const QString &key)
{
    return QStringLiteral("Preference/") + key;
}

} // namespace

PreferenceStore::PreferenceStore(QSettings &settings)
    : m_settings(settings)
{ }

QString PreferenceStore::value(const QString &key, const QString &defaultValue) const
{
    return m_settings.value(groupKey(key), defaultValue).toString();
}

void PreferenceStore::setValue(const QString &key, const QString &value)
{
    m_settings.setValue(groupKey(key), value);
}

bool PreferenceStore::flush()
{
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}
