// brelo_soak_locker FILE
//
// Another program that keeps the learning record busy, for the soak: it
// takes the file's write lock (BEGIN IMMEDIATE, as a program that writes
// does), says "locked" on standard output and holds the lock until its
// standard input ends. When it cannot take the lock it says "cannot: " and
// why, and ends.

#include <sqlite3.h>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: brelo_soak_locker FILE\n");
        return 64;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::printf("cannot: %s\n", db ? sqlite3_errmsg(db) : "no memory");
        std::fflush(stdout);
        sqlite3_close(db);
        return 1;
    }
    // A moment's patience, as the program has, if it is writing right now.
    sqlite3_busy_timeout(db, 2000);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::printf("cannot: %s\n", sqlite3_errmsg(db));
        std::fflush(stdout);
        sqlite3_close(db);
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    char buffer[256];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
