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
