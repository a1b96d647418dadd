/* The bare peer of the by-name usage database: the same statements on a file of the same schema,
 * through sqlite3 alone with default settings, each choice in one transaction, statements
 * prepared once.
 *
 * Usage: BareUsageSortOrder DB
 * Reads commands from standard input, one a line, and answers each with the nanoseconds the
 * work took:
 *   R COUNT KIND TYPED RESULT   records the choice COUNT times
 *   L COUNT KIND TYPED          looks the typed text up COUNT times
 * Texts are single words. */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static sqlite3* db;
static sqlite3_stmt *begin_st, *commit_st, *insert_st, *add_st, *decay_typed_st, *decay_kind_st, *kill_st, *lookup_st;

static sqlite3_stmt* prepare(const char* sql)
{
    sqlite3_stmt* statement = NULL;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, NULL) != SQLITE_OK)
    {
        fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        exit(1);
    }
    return statement;
}

static void run(sqlite3_stmt* statement)
{
    while (sqlite3_step(statement) == SQLITE_ROW)
        ;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

static long long now_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* Every beginning of the typed text is its first i bytes: the benchmark's texts are ASCII, where
 * bytes and UTF-16 units agree. */
static void record(const char* kind, const char* typed, const char* result)
{
    const int n = (int)strlen(typed);
    run(begin_st);
    for (int i = 1; i <= n; ++i)
    {
        sqlite3_bind_text(insert_st, 1, kind, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert_st, 2, typed, i, SQLITE_STATIC);
        sqlite3_bind_text(insert_st, 3, result, -1, SQLITE_STATIC);
        run(insert_st);
    }
    for (int i = 1; i <= n; ++i)
    {
        sqlite3_bind_double(add_st, 1, i < n ? (double)1.0f : (double)3.0f);
        sqlite3_bind_text(add_st, 2, kind, -1, SQLITE_STATIC);
        sqlite3_bind_text(add_st, 3, typed, i, SQLITE_STATIC);
        sqlite3_bind_text(add_st, 4, result, -1, SQLITE_STATIC);
        run(add_st);
    }
    for (int i = 1; i <= n; ++i)
    {
        sqlite3_bind_double(decay_typed_st, 1, (double)0.97f);
        sqlite3_bind_text(decay_typed_st, 2, kind, -1, SQLITE_STATIC);
        sqlite3_bind_text(decay_typed_st, 3, typed, i, SQLITE_STATIC);
        run(decay_typed_st);
    }
    sqlite3_bind_double(decay_kind_st, 1, (double)0.99f);
    sqlite3_bind_text(decay_kind_st, 2, kind, -1, SQLITE_STATIC);
    run(decay_kind_st);
    sqlite3_bind_double(kill_st, 1, (double)0.02f);
    run(kill_st);
    run(commit_st);
}

/* The results copied out in order, as a caller gets them, then let go. */
static int lookup(const char* kind, const char* typed)
{
    char* results[256];
    int rows = 0;
    sqlite3_bind_text(lookup_st, 1, kind, -1, SQLITE_STATIC);
    sqlite3_bind_text(lookup_st, 2, typed, -1, SQLITE_STATIC);
    while (sqlite3_step(lookup_st) == SQLITE_ROW && rows < 256)
        results[rows++] = strdup((const char*)sqlite3_column_text(lookup_st, 0));
    sqlite3_reset(lookup_st);
    for (int i = 0; i < rows; ++i)
        free(results[i]);
    return rows;
}

int main(int argc, char** argv)
{
    if (argc != 2 || sqlite3_open(argv[1], &db) != SQLITE_OK)
    {
        fprintf(stderr, "usage: BareUsageSortOrder DB\n");
        return 2;
    }
    begin_st = prepare("BEGIN");
    commit_st = prepare("COMMIT");
    insert_st = prepare("INSERT OR IGNORE INTO sortorder (kind, weight, typed, result) VALUES (?, 0, ?, ?)");
    add_st = prepare("UPDATE sortorder SET weight = weight + ? WHERE kind = ? AND typed = ? AND result = ?");
    decay_typed_st = prepare("UPDATE sortorder SET weight = weight * ? WHERE kind = ? AND typed = ?");
    decay_kind_st = prepare("UPDATE sortorder SET weight = weight * ? WHERE kind = ?");
    kill_st = prepare("DELETE FROM sortorder WHERE weight < ?");
    lookup_st = prepare("SELECT result FROM sortorder WHERE kind = ? AND typed = ? ORDER BY weight DESC");
    char line[512], kind[128], typed[128], result[128];
    int count;
    while (fgets(line, sizeof line, stdin))
    {
        long long start = now_ns();
        int found = 0;
        if (sscanf(line, "R %d %127s %127s %127s", &count, kind, typed, result) == 4)
            for (int i = 0; i < count; ++i)
                record(kind, typed, result);
        else if (sscanf(line, "L %d %127s %127s", &count, kind, typed) == 3)
            for (int i = 0; i < count; ++i)
                found += lookup(kind, typed);
        else
            break;
        printf("%lld %d\n", now_ns() - start, found);
        fflush(stdout);
    }
    sqlite3_close(db);
    return 0;
}
