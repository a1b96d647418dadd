/* The bare peer of the compiled-script cache's hit: the same SELECT of the stored result and the
 * same UPDATE of its last use, on a copy of the same file, through sqlite3 alone with default
 * settings, statements prepared once.
 *
 * Usage: BareCompiledScriptCache DB
 * Reads commands from standard input, one a line, and answers each with the nanoseconds the
 * work took:
 *   H COUNT SCRIPT   looks the AppleScript source SCRIPT (one word) up COUNT times */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static sqlite3* db;
static sqlite3_stmt *select_st, *update_st;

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

static long long now_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* The result copied out, as a caller gets it, then let go. */
static int hit(const char* script)
{
    int found = 0;
    sqlite3_bind_int(select_st, 1, 1);
    sqlite3_bind_text(select_st, 2, script, -1, SQLITE_STATIC);
    if (sqlite3_step(select_st) == SQLITE_ROW)
    {
        const int size = sqlite3_column_bytes(select_st, 0);
        void* copy = malloc((size_t)size + 1);
        memcpy(copy, sqlite3_column_blob(select_st, 0), (size_t)size);
        free(copy);
        found = 1;
    }
    sqlite3_reset(select_st);
    sqlite3_bind_int64(update_st, 1, (sqlite3_int64)time(NULL));
    sqlite3_bind_int(update_st, 2, 1);
    sqlite3_bind_text(update_st, 3, script, -1, SQLITE_STATIC);
    sqlite3_step(update_st);
    sqlite3_reset(update_st);
    return found;
}

int main(int argc, char** argv)
{
    if (argc != 2 || sqlite3_open(argv[1], &db) != SQLITE_OK)
    {
        fprintf(stderr, "usage: BareCompiledScriptCache DB\n");
        return 2;
    }
    select_st = prepare("select result from cache where kind = ? and script = ?");
    update_st = prepare("UPDATE cache SET lastused = ? WHERE kind = ? AND script = ?");
    char line[512], script[256];
    int count;
    while (fgets(line, sizeof line, stdin))
    {
        long long start = now_ns();
        int found = 0;
        if (sscanf(line, "H %d %255s", &count, script) == 2)
            for (int i = 0; i < count; ++i)
                found += hit(script);
        else
            break;
        printf("%lld %d\n", now_ns() - start, found);
        fflush(stdout);
    }
    sqlite3_close(db);
    return 0;
}
