/*
 * Fills the table of libcurl functions on first use and hands the same table to every caller.
 * Depending on the build, the entries are the linked functions or are looked up by name in a
 * library loaded at run time. The outcome, good or bad, is kept in one static object for the life
 * of the process.
 */
#include "core/CurlLibrary.h"

#include <QCoreApplication>
#include <QLibrary>

#include <mutex>

namespace {

struct Loaded {
    CurlLibrary table {};
    bool ok = false;
    QString error;
};

#ifdef QUORVANE_CURL_LINKED

void load(Loaded &loaded)
{
    // Filled by position, so the order must be that of the struct's fields. The compiler does not
    // catch every slip: multi_add_handle and multi_remove_handle have the same signature and could
    // be swapped unnoticed.
    loaded.table = {&curl_global_init,         &curl_multi_init,       &curl_multi_cleanup,
                    &curl_multi_setopt,        &curl_multi_add_handle, &curl_multi_remove_handle,
                    &curl_multi_socket_action, &curl_multi_info_read,  &curl_easy_init,
                    &curl_easy_cleanup,        &curl_easy_setopt,      &curl_easy_getinfo,
                    &curl_easy_strerror,       &curl_slist_append,     &curl_slist_free_all};
    loaded.ok = true;
}

#else

template <typename Function>
bool resolve(QLibrary &library, const char *name, Function &function, QString &missing)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    // Only the first missing name is kept. If curl_multi_init and curl_easy_init were both absent,
    // the error would name curl_multi_init.
    if (!function && missing.isEmpty())
        missing = QString::fromLatin1(name);
    return function != nullptr;
}

void load(Loaded &loaded)
{
    // Kept loaded for the rest of the process: the handles outlive any one client.
    static QLibrary library(QStringLiteral("curl"), 4);
    if (!library.load()) {
        loaded.error = QCoreApplication::translate("Inet",
                                                   "The HTTP library (libcurl 4) could "
                                                   "not be loaded: %1")
                           .arg(library.errorString());
        return;
    }
    // Every function is looked up before the check below, so ok is set only for a table without
    // null entries. A function added to the struct needs its line here as well as in the linked
    // table.
    CurlLibrary &t = loaded.table;
    QString missing;
    resolve(library, "curl_global_init", t.global_init, missing);
    resolve(library, "curl_multi_init", t.multi_init, missing);
    resolve(library, "curl_multi_cleanup", t.multi_cleanup, missing);
    resolve(library, "curl_multi_setopt", t.multi_setopt, missing);
    resolve(library, "curl_multi_add_handle", t.multi_add_handle, missing);
    resolve(library, "curl_multi_remove_handle", t.multi_remove_handle, missing);
    resolve(library, "curl_multi_socket_action", t.multi_socket_action, missing);
    resolve(library, "curl_multi_info_read", t.multi_info_read, missing);
    resolve(library, "curl_easy_init", t.easy_init, missing);
    resolve(library, "curl_easy_cleanup", t.easy_cleanup, missing);
    resolve(library, "curl_easy_setopt", t.easy_setopt, missing);
    resolve(library, "curl_easy_getinfo", t.easy_getinfo, missing);
    resolve(library, "curl_easy_strerror", t.easy_strerror, missing);
    resolve(library, "curl_slist_append", t.slist_append, missing);
    resolve(library, "curl_slist_free_all", t.slist_free_all, missing);
    if (!missing.isEmpty()) {
        loaded.error = QCoreApplication::translate("Inet", "The HTTP library %1 has no %2.")
                           .arg(library.fileName(), missing);
        return;
    }
    loaded.ok = true;
}

#endif

} // namespace

const CurlLibrary *CurlLibrary::get(QString *error)
{
    static Loaded loaded;
    static std::once_flag once;
    // Threads that arrive together wait for the one doing the load. A failed load is not tried
    // again: later calls return null with the same stored reason.
    std::call_once(once, [] {
        load(loaded);
        if (loaded.ok)
            loaded.table.global_init(CURL_GLOBAL_DEFAULT);
    });
    if (!loaded.ok) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    // Points into static storage, so callers may keep it and must not free it.
    return &loaded.table;
}
