#include "platform/steam/OnlineSchema.h"

#include <iterator>

namespace
{

// Accounts and what belongs to them: friends (each friendship stored both ways), presence keys,
// achievements (unlock time in seconds since 1970, 0 while locked).
constexpr const char* kSteps[] = {
    "CREATE TABLE users(account_id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " name TEXT NOT NULL UNIQUE COLLATE NOCASE, country TEXT NOT NULL DEFAULT 'US');"
    "CREATE TABLE friends(user_id INTEGER NOT NULL REFERENCES users(account_id) ON DELETE CASCADE,"
    " friend_id INTEGER NOT NULL REFERENCES users(account_id) ON DELETE CASCADE,"
    " PRIMARY KEY(user_id, friend_id));"
    "CREATE TABLE presence(user_id INTEGER NOT NULL REFERENCES users(account_id) ON DELETE CASCADE,"
    " key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(user_id, key));"
    "CREATE TABLE achievements(user_id INTEGER NOT NULL REFERENCES users(account_id) ON DELETE CASCADE,"
    " api_name TEXT NOT NULL, achieved INTEGER NOT NULL, unlock_time INTEGER NOT NULL,"
    " PRIMARY KEY(user_id, api_name));",
    // Leaderboards and their entries: one per user and board. sort_key orders every board the same
    // way (the score, negated on a descending board); stamp, one counter over all boards, ranks the
    // earlier of two equal scores first. Details are little-endian 32-bit values. Shared files: the
    // handle (a 64-bit value stored as its signed twin), the owner, the cloud name it was shared
    // from and its size; the bytes are in "ugc/<handle in hexadecimal>".
    "CREATE TABLE leaderboards(board_id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " name TEXT NOT NULL UNIQUE COLLATE NOCASE, sort_method INTEGER NOT NULL, display_type INTEGER NOT NULL);"
    "CREATE TABLE board_entries(board_id INTEGER NOT NULL REFERENCES leaderboards(board_id) ON DELETE "
    "CASCADE,"
    " user_id INTEGER NOT NULL REFERENCES users(account_id) ON DELETE CASCADE,"
    " score INTEGER NOT NULL, sort_key INTEGER NOT NULL, stamp INTEGER NOT NULL, details BLOB NOT NULL,"
    " ugc INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(board_id, user_id));"
    "CREATE INDEX board_entries_by_rank ON board_entries(board_id, sort_key, stamp);"
    "CREATE INDEX board_entries_by_stamp ON board_entries(stamp);"
    "CREATE TABLE shared_files(handle INTEGER PRIMARY KEY,"
    " owner_id INTEGER NOT NULL REFERENCES users(account_id) ON DELETE CASCADE,"
    " file_name TEXT NOT NULL, size INTEGER NOT NULL, shared_time INTEGER NOT NULL);",
};

} // namespace

std::size_t OnlineSchemaStepCount()
{
    return std::size(kSteps);
}

const char* OnlineSchemaStep(std::size_t step)
{
    return step < std::size(kSteps) ? kSteps[step] : "";
}
