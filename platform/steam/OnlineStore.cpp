/*
 * Keeps users, friendships, presence and achievements as database rows, and each user's cloud
 * files as plain files under the store's root. Open must succeed before the rest is used, since it
 * sets the root and connects the database. Row methods borrow a cached statement, bind, step and
 * let it go; changes that need several statements run in a transaction. Cloud methods check the
 * file name before they build a path from it, and writes go through CAtomicFile after the folder
 * has been made.
 */
#include "platform/steam/OnlineStore.h"

#include "platform/win32/AtomicFile.h"
#include "platform/win32/FileSystemCalls.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace
{

// Both limits count bytes, so names with multi-byte characters reach them with fewer letters.
constexpr std::size_t kMaxUserName = 63;
constexpr std::size_t kMaxCloudFileName = 255;
// Names the crash-safe writer uses beside a file.
constexpr const char* kReservedSuffixes[] = {".tmp", ".undo"};

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // The length test comes first because the subtraction would wrap around for a text shorter
    // than the suffix. "save.tmp" is compared with ".tmp" from position 8 - 4 = 4.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsCountryCode(const std::string& country)
{
    // The casts matter: std::isupper is undefined for a negative char. "US" passes, "us" and "USA"
    // do not.
    return country.size() == 2 && std::isupper(static_cast<unsigned char>(country[0])) &&
           std::isupper(static_cast<unsigned char>(country[1]));
}

// Queries that use this must select account_id, name and country in that order.
TOnlineUser UserFromRow(const CSqlStatement& row)
{
    return TOnlineUser{static_cast<std::uint32_t>(row.ColumnInt(0)), row.ColumnText(1), row.ColumnText(2)};
}

} // namespace

bool COnlineStore::Open(const std::string& root, bool bInMemory, std::string& error)
{
    m_root = root;
    std::error_code failure;
    // The folder is needed even with a database in memory, because cloud files are still kept on
    // the disk. An existing folder is no error.
    std::filesystem::create_directories(root, failure);
    if (failure || !std::filesystem::is_directory(root, failure))
    {
        error = "the folder " + root + " cannot be made";
        return false;
    }
    m_Ranks.Forget();
    return m_Database.Open(bInMemory ? std::string() : root + "/online.db", error);
}

std::optional<TOnlineUser> COnlineStore::FindUser(const std::string& name)
{
    // The column is declared NOCASE, so "alice" finds "Alice", and the result carries the name as
    // it was stored. SQLite folds only ASCII letters this way.
    CSqlStatement find = m_Database.Prepare("SELECT account_id, name, country FROM users WHERE name = ?");
    if (find.Bind(1, name).Step())
        return UserFromRow(find);
    return std::nullopt;
}

std::optional<TOnlineUser> COnlineStore::FindUser(std::uint32_t accountId)
{
    CSqlStatement find =
        m_Database.Prepare("SELECT account_id, name, country FROM users WHERE account_id = ?");
    if (find.Bind(1, accountId).Step())
        return UserFromRow(find);
    return std::nullopt;
}

std::optional<TOnlineUser> COnlineStore::AddUser(const std::string& name, const std::string& country)
{
    if (name.empty() || name.size() > kMaxUserName || name.find('\0') != std::string::npos ||
        !IsCountryCode(country))
        return std::nullopt;
    CSqlStatement insert = m_Database.Prepare("INSERT INTO users(name, country) VALUES(?, ?)");
    // Nothing looks for the name beforehand: the UNIQUE constraint makes the insert fail for a
    // taken name, also when only the case of ASCII letters differs.
    if (!insert.Bind(1, name).Bind(2, country).Run())
        return std::nullopt;
    // account_id is the table's row id, so the last insert gives the new number; it must be read
    // before another insert on this connection. AUTOINCREMENT keeps a removed user's number from
    // being given out again.
    return TOnlineUser{static_cast<std::uint32_t>(m_Database.LastInsertRowId()), name, country};
}

bool COnlineStore::SetCountry(std::uint32_t accountId, const std::string& country)
{
    // An UPDATE that matches no row still finishes without an error, so the unknown account has to
    // be caught here. RemoveUser checks first for the same reason.
    if (!IsCountryCode(country) || !FindUser(accountId))
        return false;
    return m_Database.Prepare("UPDATE users SET country = ? WHERE account_id = ?")
        .Bind(1, country)
        .Bind(2, accountId)
        .Run();
}

bool COnlineStore::RemoveUser(std::uint32_t accountId)
{
    if (!FindUser(accountId))
        return false;
    // The user's friendships, presence, achievements, board entries and shared file records go
    // with this row through ON DELETE CASCADE.
    return m_Database.Prepare("DELETE FROM users WHERE account_id = ?").Bind(1, accountId).Run();
}

std::vector<TOnlineUser> COnlineStore::ListUsers()
{
    std::vector<TOnlineUser> users;
    CSqlStatement list =
        m_Database.Prepare("SELECT account_id, name, country FROM users ORDER BY account_id");
    while (list.Step())
        users.push_back(UserFromRow(list));
    return users;
}

bool COnlineStore::AddFriends(std::uint32_t a, std::uint32_t b)
{
    // Begin stands last, so a refusal by the earlier checks leaves no transaction to undo.
    if (a == b || !FindUser(a) || !FindUser(b) || !m_Database.Begin())
        return false;
    // One statement at a time: a cached statement is reset only when its use ends.
    const auto befriend = [this](std::uint32_t user, std::uint32_t other)
    {
        // OR IGNORE makes befriending the same pair again a success. It does not cover a foreign
        // key failure, which is one more reason for looking up both users first.
        return m_Database.Prepare("INSERT OR IGNORE INTO friends(user_id, friend_id) VALUES(?, ?)")
            .Bind(1, user)
            .Bind(2, other)
            .Run();
    };
    // For users 1 and 2 this stores (1, 2) and (2, 1). ListFriends reads only one direction, so a
    // lone half would show the friendship to one of them; the rollback prevents that.
    if (befriend(a, b) && befriend(b, a) && m_Database.Commit())
        return true;
    m_Database.Rollback();
    return false;
}

bool COnlineStore::RemoveFriends(std::uint32_t a, std::uint32_t b)
{
    // The numbered parameters let two bindings serve four places. Both directions go in one
    // statement, which is atomic without a transaction of its own. It also returns true when the
    // two were not friends.
    return m_Database
        .Prepare("DELETE FROM friends WHERE (user_id = ?1 AND friend_id = ?2) OR (user_id = ?2 AND friend_id "
                 "= ?1)")
        .Bind(1, a)
        .Bind(2, b)
        .Run();
}

std::vector<std::uint32_t> COnlineStore::ListFriends(std::uint32_t accountId)
{
    std::vector<std::uint32_t> friends;
    CSqlStatement list =
        m_Database.Prepare("SELECT friend_id FROM friends WHERE user_id = ? ORDER BY friend_id");
    list.Bind(1, accountId);
    while (list.Step())
        friends.push_back(static_cast<std::uint32_t>(list.ColumnInt(0)));
    return friends;
}

bool COnlineStore::SetPresence(std::uint32_t accountId, const std::string& key, const std::string& value)
{
    // An empty value removes the key and is never stored, so an empty answer from GetPresence
    // means that there is no such key or that the lookup failed.
    if (value.empty())
        return m_Database.Prepare("DELETE FROM presence WHERE user_id = ? AND key = ?")
            .Bind(1, accountId)
            .Bind(2, key)
            .Run();
    // The primary key (user_id, key) makes this overwrite the earlier value. An unknown account is
    // refused by the foreign key.
    return m_Database.Prepare("INSERT OR REPLACE INTO presence(user_id, key, value) VALUES(?, ?, ?)")
        .Bind(1, accountId)
        .Bind(2, key)
        .Bind(3, value)
        .Run();
}

std::string COnlineStore::GetPresence(std::uint32_t accountId, const std::string& key)
{
    CSqlStatement find = m_Database.Prepare("SELECT value FROM presence WHERE user_id = ? AND key = ?");
    return find.Bind(1, accountId).Bind(2, key).Step() ? find.ColumnText(0) : std::string();
}

std::vector<TOnlineAchievement> COnlineStore::ListAchievements(std::uint32_t accountId)
{
    std::vector<TOnlineAchievement> list;
    CSqlStatement rows = m_Database.Prepare(
        "SELECT api_name, achieved, unlock_time FROM achievements WHERE user_id = ? ORDER BY api_name");
    rows.Bind(1, accountId);
    while (rows.Step())
        list.push_back(TOnlineAchievement{rows.ColumnText(0), rows.ColumnInt(1) != 0, rows.ColumnInt(2)});
    return list;
}

bool COnlineStore::IsAchieved(std::uint32_t accountId, const std::string& apiName)
{
    CSqlStatement find =
        m_Database.Prepare("SELECT achieved FROM achievements WHERE user_id = ? AND api_name = ?");
    // An achievement without a row counts as locked, just like one stored with achieved 0.
    return find.Bind(1, accountId).Bind(2, apiName).Step() && find.ColumnInt(0) != 0;
}

bool COnlineStore::StoreAchievements(std::uint32_t accountId,
                                     const std::vector<std::pair<std::string, bool>>& changes,
                                     std::int64_t now)
{
    // With nothing to store, the write lock is not taken at all.
    if (changes.empty())
        return true;
    if (!m_Database.Begin())
        return false;
    // The changes are stored all together or not at all. An unlock at time 100 stores 100, and
    // another at 200 finds that row and keeps 100. Locking stores 0, and an unlock at 400 then
    // finds no achieved row and stores 400.
    for (const auto& [name, achieved] : changes)
    {
        // An unlock keeps the time of an earlier one.
        CSqlStatement store = m_Database.Prepare(
            "INSERT OR REPLACE INTO achievements(user_id, api_name, achieved, unlock_time) VALUES(?1, ?2, ?3,"
            " CASE WHEN ?3 = 0 THEN 0 ELSE COALESCE((SELECT unlock_time FROM achievements WHERE user_id = ?1"
            " AND api_name = ?2 AND achieved = 1), ?4) END)");
        // The statement lives inside the loop body, so it is reset before the next round borrows
        // it again under the same text.
        if (!store.Bind(1, accountId).Bind(2, name).Bind(3, achieved ? 1 : 0).Bind(4, now).Run())
        {
            m_Database.Rollback();
            return false;
        }
    }
    if (m_Database.Commit())
        return true;
    m_Database.Rollback();
    return false;
}

bool COnlineStore::IsValidCloudFileName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxCloudFileName || name == "." || name == "..")
        return false;
    // The explicit length 3 keeps the zero byte in the set; without it the string would end before
    // that byte. Refusing separators, "." and ".." keeps a name inside its user's folder.
    if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return false;
    return std::none_of(std::begin(kReservedSuffixes), std::end(kReservedSuffixes),
                        [&name](const char* suffix) { return EndsWith(name, suffix); });
}

std::string COnlineStore::CloudFolder(std::uint32_t accountId) const
{
    // Account 7 gets "users/7/cloud" below the root.
    return m_root + "/users/" + std::to_string(accountId) + "/cloud";
}

std::vector<TCloudFileInfo> COnlineStore::ListCloudFiles(std::uint32_t accountId) const
{
    std::vector<TCloudFileInfo> files;
    std::error_code failure;
    // A user who has never stored anything has no folder; the error code turns that into an empty
    // list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(CloudFolder(accountId), failure))
    {
        const std::string name = entry.path().filename().string();
        // The name check also hides the ".tmp" and ".undo" files that a write may have beside the
        // real ones.
        if (entry.is_regular_file(failure) && IsValidCloudFileName(name))
            files.push_back(TCloudFileInfo{name, static_cast<std::int64_t>(entry.file_size(failure))});
    }
    // A directory gives its entries in no particular order, so sorting by name makes the result
    // repeatable.
    std::sort(files.begin(), files.end(),
              [](const TCloudFileInfo& a, const TCloudFileInfo& b) { return a.name < b.name; });
    return files;
}

std::int64_t COnlineStore::CloudFileSize(std::uint32_t accountId, const std::string& name) const
{
    // -1 stands for an invalid name, a missing file or a failure, which leaves 0 to mean an empty
    // file.
    if (!IsValidCloudFileName(name))
        return -1;
    std::error_code failure;
    const std::filesystem::path path = CloudFolder(accountId) + "/" + name;
    if (!std::filesystem::is_regular_file(path, failure))
        return -1;
    const auto size = std::filesystem::file_size(path, failure);
    return failure ? -1 : static_cast<std::int64_t>(size);
}

std::int64_t COnlineStore::ReadCloudFile(std::uint32_t accountId, const std::string& name, void* data,
                                         std::int64_t capacity) const
{
    if (!IsValidCloudFileName(name) || capacity < 0)
        return -1;
    std::FILE* file = std::fopen((CloudFolder(accountId) + "/" + name).c_str(), "rb");
    if (!file)
        return -1;
    // A file longer than the capacity is cut there without an error, and a shorter one gives a
    // smaller count. Callers that need the whole file compare the result with the size, as
    // ShareCloudFile does.
    const std::size_t read = std::fread(data, 1, static_cast<std::size_t>(capacity), file);
    // The error flag belongs to the stream and has to be read before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? -1 : static_cast<std::int64_t>(read);
}

bool COnlineStore::WriteCloudFile(std::uint32_t accountId, const std::string& name, const void* data,
                                  std::int64_t size,
                                  const std::vector<std::pair<std::string, std::string>>& renames)
{
    if (!IsValidCloudFileName(name) || size < 0 || !MakeCloudFolder(accountId))
        return false;
    const std::string folder = CloudFolder(accountId) + "/";
    std::vector<CAtomicFile::TRename> moves;
    for (const auto& [from, to] : renames)
    {
        // Every pair is checked before the file is opened, so one bad name refuses the whole write
        // while the existing files are untouched.
        if (!IsValidCloudFileName(from) || !IsValidCloudFileName(to))
            return false;
        moves.push_back(CAtomicFile::TRename{folder + from, folder + to});
    }
    CAtomicFile file;
    // The renames are handed to Commit together with the new contents, not carried out one by one
    // here.
    return file.Open(folder + name) && file.Write(data, static_cast<std::size_t>(size)) && file.Commit(moves);
}

bool COnlineStore::DeleteCloudFile(std::uint32_t accountId, const std::string& name)
{
    if (!IsValidCloudFileName(name))
        return false;
    const std::string folder = CloudFolder(accountId);
    IFileSystemCalls& calls = GetFileSystemCalls();
    // The folder is synced after the removal so that the deletion itself reaches the disk. False
    // can therefore also mean that the file is gone but the sync failed.
    return calls.Unlink((folder + "/" + name).c_str()) == 0 && calls.SyncFolder(folder.c_str()) == 0;
}

bool COnlineStore::MakeCloudFolder(std::uint32_t accountId) const
{
    return MakeFolder(CloudFolder(accountId));
}

// Makes a folder and puts each new folder's name on the disk, so that a file committed in it
// cannot lose its folder in a crash.
bool COnlineStore::MakeFolder(const std::string& path) const
{
    const std::filesystem::path folder = path;
    std::error_code failure;
    if (std::filesystem::is_directory(folder, failure))
        return true;
    // The missing folders are collected before anything is created, since afterwards they could
    // not be told from the old ones. If only "/data" exists, "/data/users/7/cloud" gives that
    // path, then "/data/users/7", then "/data/users".
    std::vector<std::filesystem::path> made;
    for (std::filesystem::path step = folder; !step.empty() && !std::filesystem::exists(step, failure);
         step = step.parent_path())
    {
        made.push_back(step);
        // A file system root is its own parent, so without this the loop would not end when even
        // the root is missing.
        if (step == step.parent_path())
            break;
    }
    std::filesystem::create_directories(folder, failure);
    if (failure)
        return false;
    IFileSystemCalls& calls = GetFileSystemCalls();
    for (const std::filesystem::path& step : made)
    {
        // A folder's name is recorded in its parent, so the parent is what gets synced. A relative
        // path of one part has no parent, and the current folder stands in.
        const std::filesystem::path parent = step.has_parent_path() ? step.parent_path() : ".";
        if (calls.SyncFolder(parent.c_str()) != 0)
            return false;
    }
    return true;
}
