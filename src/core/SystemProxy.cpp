/*
 * Answers proxy questions through a function looked up at run time in a separately loaded library.
 * The first proxyFor() call runs load(), which tries the paths from places() in order and leaves
 * either a function pointer or an error text in a static Loaded. Later calls reuse that result, so
 * a failed load is not tried again.
 */
#include "core/SystemProxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <mutex>

namespace {

using Query = void (*)(const QByteArray &address, QByteArray &proxy);

struct Loaded {
    Query query = nullptr;
    QString error;
};

// Where an install keeps it, lib/quorvane beside the program's bin folder; a program run from
// a build tree finds it in the build's own folder.
QStringList places()
{
    // applicationDirPath() needs an application object; without one the installed path is left
    // out.
    QStringList list;
    if (QCoreApplication::instance())
        list.append(QDir::cleanPath(QCoreApplication::applicationDirPath()
                                    + QStringLiteral("/../" QUORVANE_LIBDIR "/quorvane/")
                                    + QLatin1String(SystemProxy::kModule)));
#ifdef QUORVANE_BUILD_MODULEDIR
    list.append(QStringLiteral(QUORVANE_BUILD_MODULEDIR "/") + QLatin1String(SystemProxy::kModule));
#endif
    return list;
}

void load(Loaded &loaded)
{
    // Kept loaded for the rest of the process, as the libraries it brings.
    static QLibrary library;
    QStringList reasons;
    for (const QString &place : places()) {
        library.setFileName(place);
        if (library.load())
            break;
        reasons.append(library.errorString());
    }
    if (!library.isLoaded()) {
        loaded.error = QCoreApplication::translate("Inet",
                                                   "The system's proxy settings could not be "
                                                   "read: %1")
                           .arg(reasons.join(QStringLiteral("; ")));
        return;
    }
    // resolve() gives an untyped pointer; the cast is right only while Query matches the module's
    // exported signature.
    loaded.query = reinterpret_cast<Query>(library.resolve(SystemProxy::kQuery));
    if (!loaded.query)
        loaded.error = QCoreApplication::translate("Inet", "The module %1 has no %2.")
                           .arg(library.fileName(), QLatin1String(SystemProxy::kQuery));
}

} // namespace

std::optional<QByteArray> SystemProxy::proxyFor(const QByteArray &address, QString *error)
{
    static Loaded loaded;
    static std::once_flag once;
    // Threads that arrive during the first load wait here, so loaded is complete before it is
    // read.
    std::call_once(once, [] { load(loaded); });
    if (!loaded.query) {
        if (error)
            *error = loaded.error;
        return std::nullopt;
    }
    QByteArray proxy;
    loaded.query(address, proxy);
    return proxy;
}
