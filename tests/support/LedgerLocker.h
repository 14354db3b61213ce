#pragma once

// Another program holding a ledger's write lock: a forked child that takes BEGIN EXCLUSIVE on
// the file and keeps it until released, as a second copy of the program or a reader would.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <sys/wait.h>
#include <unistd.h>

class LedgerLocker
{
public:
    LedgerLocker() = default;
    LedgerLocker(const LedgerLocker &) = delete;
    LedgerLocker &operator=(const LedgerLocker &) = delete;
    ~LedgerLocker() { release(); }

    // True once the child holds the lock.
    bool lock(const QString &file)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "locker");
                db.setDatabaseName(file);
                QSqlQuery query(db);
                if (!db.open() || !query.exec(QStringLiteral("BEGIN EXCLUSIVE")))
                    ::_exit(3);
                char c = 1;
                if (::write(ready[1], &c, 1) != 1)
                    ::_exit(3);
                while (::read(release[0], &c, 1) > 0) { }
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char c = 0;
        const bool held = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        return held;
    }

    // Lets go of the lock; true when the child ended well.
    bool release()
    {
        if (m_pid <= 0)
            return false;
        ::close(m_release);
        int status = 0;
        const bool waited = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = 0;
        return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_pid = 0;
    int m_release = -1;
};
