#include "prefs/PreferenceStore.h"

#include "core/AtomicFile.h"
#include "core/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QVariantMap>

#include <optional>

namespace {

QString groupKey(const QString &key)
{
    return QStringLiteral("Preference/") + key;
}

// A store not written yet reads as empty.
std::optional<QByteArray> readFile(const QString &path)
{
    if (!QFile::exists(path))
        return QByteArray();
    return FileBytes::read(path);
}

QVariantMap contentsOf(const QString &path)
{
    QSettings settings(path, QSettings::IniFormat);
    QVariantMap contents;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        contents.insert(key, settings.value(key));
    return contents;
}

bool writeCopy(QTemporaryFile &file, const QByteArray &bytes)
{
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.close();
    return true;
}

} // namespace

PreferenceStore::PreferenceStore(QSettings &settings)
    : m_settings(settings)
{ }

QString PreferenceStore::value(const QString &key, const QString &defaultValue) const
{
    if (const auto it = m_values.constFind(key); it != m_values.constEnd())
        return *it;
    return m_settings.value(groupKey(key), defaultValue).toString();
}

QString PreferenceStore::fileName() const
{
    return m_settings.fileName();
}

void PreferenceStore::setValue(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    m_dirty = true;
}

bool PreferenceStore::flush()
{
    if (!m_dirty)
        return m_settings.status() == QSettings::NoError;
    const QString path = m_settings.fileName();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const std::optional<QByteArray> old = readFile(path);
    if (!old)
        return false;

    // QSettings lays the file out, on a copy beside it: its own save does not notice a write
    // that did not fit (the file is left empty or cut short), so what it wrote is read back and
    // compared before the store's file is replaced.
    QTemporaryFile scratch(path + QStringLiteral(".XXXXXX"));
    if (!writeCopy(scratch, *old))
        return false;
    QVariantMap expected = contentsOf(scratch.fileName());
    {
        QSettings layout(scratch.fileName(), QSettings::IniFormat);
        for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
            layout.setValue(groupKey(it.key()), it.value());
            expected.insert(groupKey(it.key()), it.value());
        }
        layout.sync();
        if (layout.status() != QSettings::NoError)
            return false;
    }
    const std::optional<QByteArray> bytes = readFile(scratch.fileName());
    if (!bytes)
        return false;
    // Read back under a name of its own: QSettings answers for a file it wrote from memory.
    QTemporaryFile check(path + QStringLiteral(".XXXXXX"));
    if (!writeCopy(check, *bytes) || contentsOf(check.fileName()) != expected
        || !AtomicFile::write(path, *bytes))
        return false;
    m_dirty = false;
    // The shared settings object reads the new file, for whoever asks it directly.
    m_settings.sync();
    return true;
}
