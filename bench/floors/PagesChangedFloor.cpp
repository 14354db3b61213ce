// The floor of bench_pages_changed, a whole process: a bare program on the SQLite C library that
// reads a list of page addresses and asks the ledger, one prepared query per page over the same
// index, for the engine's last acceptance, the question quorvane-cli pages --changed asks. A page
// counts as changed when it was never accepted or not within the last 7 days (a list gives no
// lastmod); the changed pages are printed one a line, as the program prints them.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    sqlite3 *db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK)
        return 1;
    sqlite3_stmt *query = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT lastmod, decided_at FROM submissions"
                           " WHERE url = ? AND engine = ? AND http_status IN (200, 202)"
                           " ORDER BY decided_at DESC, id DESC LIMIT 1",
                           -1, &query, nullptr)
        != SQLITE_OK)
        return 1;
    FILE *list = std::fopen(argv[2], "r");
    if (!list)
        return 1;
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    const long long since = now - 7LL * 24 * 3600 * 1000;
    char line[8192];
    int good = 1;
    while (good && std::fgets(line, sizeof line, list)) {
        size_t length = std::strlen(line);
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            --length;
        if (length == 0)
            continue;
        sqlite3_bind_text(query, 1, line, int(length), SQLITE_STATIC);
        sqlite3_bind_text(query, 2, "IndexNow", -1, SQLITE_STATIC);
        const int step = sqlite3_step(query);
        const bool changed = step != SQLITE_ROW || sqlite3_column_int64(query, 1) < since;
        good = step == SQLITE_ROW || step == SQLITE_DONE;
        sqlite3_reset(query);
        if (changed) {
            line[length] = '\n';
            std::fwrite(line, 1, length + 1, stdout);
        }
    }
    std::fclose(list);
    sqlite3_finalize(query);
    sqlite3_close(db);
    return good ? 0 : 1;
}
