#pragma once

#include "ledger/LedgerRows.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

class LedgerInsert;
class QSqlQuery;

// The SQLite file of every run and submission (ledger.sqlite in the data directory). Opening
// it never fails a caller: a garbage file is set aside and started afresh, a file of a newer
// version is opened read-only, and one that cannot be had at all leaves the ledger unavailable;
// the message says which, once, for the user.
class Ledger
{
public:
    enum class State { Writable, ReadOnly, Unavailable };

    // What opening found.
    struct Opened {
        State state = State::Unavailable;
        QString message; // empty when all is well
    };

    // Opens dataDirectory + "ledger.sqlite" and imports the run records of runs/ that it does
    // not hold yet.
    explicit Ledger(const QString &dataDirectory);
    ~Ledger();
    Ledger(const Ledger &) = delete;
    Ledger &operator=(const Ledger &) = delete;

    static QString fileName() { return QStringLiteral("ledger.sqlite"); }
    QString path() const { return m_path; }
    const Opened &opened() const { return m_opened; }
    bool isWritable() const { return m_opened.state == State::Writable; }
    // The connection, for the history queries and views; invalid when unavailable.
    QSqlDatabase database() const;

    // A new run's row; nothing when it cannot be written.
    std::optional<qint64> beginRun(const LedgerRun &run, QString *error = nullptr);
    // In one transaction: the rows, and the run's counts and end as they now stand. False, and
    // nothing written, when the transaction fails.
    bool write(const LedgerRun &run, const QVector<LedgerSubmission> &rows,
               QString *error = nullptr);

private:
    enum class Found { Ok, Newer, Failed };
    Found open(bool readOnly, QString *error, QString *nativeCode);
    void close();
    void setAside();

    QString m_dataDirectory;
    QString m_path;
    QString m_connection;
    Opened m_opened;
    // The statements of every batch, prepared once.
    std::unique_ptr<LedgerInsert> m_insert;
    std::unique_ptr<QSqlQuery> m_update;
};
