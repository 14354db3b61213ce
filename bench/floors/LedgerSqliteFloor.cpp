// The floor of the ledger benchmark, a whole process: a bare program that makes the same
// tables and inserts the same rows with the SQLite C library, in transactions of the same size,
// each with the run's counts brought up to date as the ledger does.
#include "../ledger/LedgerRows.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// Writes a new ledger.sqlite in the given directory: schema first, then one run, then the
// requested number of submissions in batches. Each batch is a transaction that also rewrites the
// run's totals, so the counts and the rows are committed together. The flag good carries failure
// through main: once it is false the remaining database steps are skipped, the cleanup still runs
// and the exit status is 1. The tables are created without IF NOT EXISTS, so a file that already
// has them fails.
const char *const kSchema =
    "CREATE TABLE runs (id INTEGER PRIMARY KEY, started_at INTEGER NOT NULL, ended_at INTEGER,"
    " front_end TEXT NOT NULL DEFAULT '', session_file TEXT NOT NULL DEFAULT '',"
    " site_url TEXT NOT NULL DEFAULT '', record_file TEXT,"
    " engine_count INTEGER NOT NULL DEFAULT 0, success_count INTEGER NOT NULL DEFAULT 0,"
    " failure_count INTEGER NOT NULL DEFAULT 0);"
    "CREATE UNIQUE INDEX runs_by_record ON runs(record_file);"
    "CREATE INDEX runs_by_start ON runs(started_at);"
    "CREATE TABLE submissions (id INTEGER PRIMARY KEY, run_id INTEGER NOT NULL REFERENCES runs(id),"
    " engine TEXT NOT NULL, method TEXT NOT NULL DEFAULT '', address TEXT NOT NULL DEFAULT '',"
    " url TEXT NOT NULL DEFAULT '', lastmod TEXT NOT NULL DEFAULT '',"
    " batch_size INTEGER NOT NULL DEFAULT 1, outcome TEXT NOT NULL,"
    " http_status INTEGER NOT NULL DEFAULT 0, reason TEXT NOT NULL DEFAULT '',"
    " failure TEXT NOT NULL DEFAULT '', time_ms INTEGER NOT NULL DEFAULT 0,"
    " body_size INTEGER NOT NULL DEFAULT 0, answer_size INTEGER NOT NULL DEFAULT 0,"
    " decided_at INTEGER NOT NULL);"
    "CREATE INDEX submissions_by_run_engine ON submissions(run_id, engine);"
    "CREATE INDEX submissions_by_url_time ON submissions(url, decided_at, engine, http_status);"
    "PRAGMA user_version = 4;";

// Wall-clock milliseconds since the Unix epoch, the unit used for started_at, ended_at and
// decided_at.
long long now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Takes the three codes that are not errors, so one test serves binding and exec (OK) as well as
// stepping an insert (DONE). A busy database counts as failure.
bool ok(int rc)
{
    return rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    const std::string path = std::string(argv[1]) + "/ledger.sqlite";
    const int count = std::atoi(argv[2]);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return 1;
    // Waits up to 250 ms for another connection's lock before giving up with a busy error.
    sqlite3_busy_timeout(db, 250);
    // As the ledger does: the log is left for the next open, not written back at close.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    bool good = ok(sqlite3_exec(db,
                                "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                                " PRAGMA foreign_keys=ON;",
                                nullptr, nullptr, nullptr))
        && ok(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr))
        && ok(sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr))
        && ok(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    // Starts null because the prepare is skipped after an earlier failure, and finalizing a null
    // statement does nothing.
    sqlite3_stmt *run = nullptr;
    good = good
        && ok(sqlite3_prepare_v2(db,
                                 "INSERT INTO runs (started_at, front_end, site_url, engine_count)"
                                 " VALUES (?, 'cli', 'https://www.site.example/', ?)",
                                 -1, &run, nullptr));
    good = good && ok(sqlite3_bind_int64(run, 1, now())) && ok(sqlite3_bind_int(run, 2, count))
        && ok(sqlite3_step(run));
    sqlite3_finalize(run);
    // The id column is an INTEGER PRIMARY KEY and so is the rowid itself. It has to be read before
    // the submissions go in, as each insert replaces this value.
    const sqlite3_int64 runId = sqlite3_last_insert_rowid(db);

    // Both statements are prepared once and reset for reuse, so the SQL is not parsed again for
    // each row.
    sqlite3_stmt *insert = nullptr;
    sqlite3_stmt *update = nullptr;
    good = good
        && ok(sqlite3_prepare_v2(
            db,
            "INSERT INTO submissions (run_id, engine, method, address, url, lastmod, batch_size,"
            " outcome, http_status, reason, failure, time_ms, body_size, answer_size, decided_at)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            -1, &insert, nullptr))
        && ok(sqlite3_prepare_v2(db,
                                 "UPDATE runs SET ended_at = ?, engine_count = ?,"
                                 " success_count = ?, failure_count = ? WHERE id = ?",
                                 -1, &update, nullptr));
    // Runs on across batches, as the totals do: with 200 rows done and 150 successes so far,
    // failure_count is 200 - 150 = 50.
    int successes = 0;
    // The last batch may be short: 250 rows in batches of 100 would run 0-99, 100-199 and 200-249.
    for (int first = 0; good && first < count; first += LedgerBenchRows::kBatch) {
        good = ok(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
        const int last = std::min(count, first + LedgerBenchRows::kBatch);
        for (int i = first; good && i < last; ++i) {
            const LedgerBenchRows::Row r = LedgerBenchRows::row(i);
            successes += r.success ? 1 : 0;
            // A statement that has been stepped must be reset before it takes new values. Reset
            // keeps the old bindings, so all fifteen are set again below.
            sqlite3_reset(insert);
            sqlite3_bind_int64(insert, 1, runId);
            // SQLite copies the row's strings, since r dies with this pass while the binding lasts
            // until the next one. The literals live as long as the program and need no copy.
            sqlite3_bind_text(insert, 2, r.engine.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, "GET", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, r.address.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, "https://www.site.example/", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 6, "", -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 7, 1);
            sqlite3_bind_text(insert, 8, r.success ? "Success" : "Unsuccess", -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 9, r.status);
            sqlite3_bind_text(insert, 10, r.success ? "OK" : "Forbidden", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 11, r.success ? "" : "HTTP status", -1, SQLITE_STATIC);
            // Cycles through 40 to 52: row 14 gets 40 + 1 = 41.
            sqlite3_bind_int64(insert, 12, 40 + i % 13);
            sqlite3_bind_int64(insert, 13, 0);
            sqlite3_bind_int64(insert, 14, r.success ? 0 : 120);
            sqlite3_bind_int64(insert, 15, now());
            good = ok(sqlite3_step(insert));
        }
        sqlite3_reset(update);
        // The end time is set by the batch that reaches count; until then it stays NULL.
        if (last == count)
            sqlite3_bind_int64(update, 1, now());
        else
            sqlite3_bind_null(update, 1);
        sqlite3_bind_int(update, 2, count);
        sqlite3_bind_int(update, 3, successes);
        sqlite3_bind_int(update, 4, last - successes);
        sqlite3_bind_int64(update, 5, runId);
        // After a failure neither the update nor the COMMIT runs, and closing the connection rolls
        // the open batch back. Earlier batches remain.
        good = good && ok(sqlite3_step(update))
            && ok(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    }
    // Statements must be finalized before sqlite3_close, which refuses to close a connection that
    // still has some.
    sqlite3_finalize(insert);
    sqlite3_finalize(update);
    sqlite3_close(db);
    return good ? 0 : 1;
}
