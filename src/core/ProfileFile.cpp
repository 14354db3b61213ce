#include "core/ProfileFile.h"

#include "core/AtomicFile.h"
#include "core/ParsedProfile.h"
#include "core/ProfileCache.h"
#include "core/ProfileEditor.h"

#include <QFile>

ProfileCache &profileCache()
{
    // One for the program, which reads from one thread.
    static ProfileCache cache;
    return cache;
}

ProfileSnapshot::ProfileSnapshot(const QString &path)
    : m_file(profileCache().file(path))
{ }

QString ProfileSnapshot::read(const QString &section, const QString &key) const
{
    return m_file ? m_file->read(section, key) : QString();
}

QString readProfileString(const QString &path, const QString &section, const QString &key)
{
    return ProfileSnapshot(path).read(section, key);
}

bool editProfileFile(const QString &path, const std::function<void(ProfileEditor &)> &edit)
{
    QFile file(path);
    QByteArray before;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return false;
        before = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        file.close();
    }
    ProfileEditor editor(before);
    edit(editor);
    if (editor.bytes() == before)
        return true;
    const bool written = AtomicFile::write(path, editor.bytes());
    profileCache().forget(path);
    return written;
}

bool writeProfileString(const QString &path, const QString &section, const QString &key,
                        const QString &value)
{
    return editProfileFile(path, [&](ProfileEditor &editor) { editor.set(section, key, value); });
}

bool writeProfileString(const QString &path, const QString &section, const QString &key)
{
    return editProfileFile(path, [&](ProfileEditor &editor) { editor.remove(section, key); });
}

void clearProfileCache()
{
    profileCache().clear();
}
