#include "ledger/LedgerLog.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

namespace LedgerLog {

bool leaveAtClose(const QSqlDatabase &db)
{
#ifdef Q_OS_LINUX
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    auto *connection = *static_cast<sqlite3 *const *>(handle.data());
    // Only the library the SQL driver already loaded: a driver built with SQLite inside it
    // leaves none, and a handle is never passed to another copy of the library.
    void *library = ::dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!connection || !library)
        return false;
    using DbConfig = int (*)(sqlite3 *, int, ...);
    const auto config = reinterpret_cast<DbConfig>(::dlsym(library, "sqlite3_db_config"));
    int set = 0;
    const bool ok = config
        && config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &set) == SQLITE_OK && set == 1;
    ::dlclose(library);
    return ok;
#else
    Q_UNUSED(db);
    return false;
#endif
}

} // namespace LedgerLog
