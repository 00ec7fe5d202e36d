#pragma once

#include "platform/steam/OnlineDatabase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TOnlineUser
{
    std::uint32_t accountId = 0;
    std::string name;
    // Two upper-case letters.
    std::string country;
};

struct TOnlineAchievement
{
    std::string apiName;
    bool achieved = false;
    // Seconds since 1970; 0 while locked.
    std::int64_t unlockTime = 0;
};

struct TCloudFileInfo
{
    std::string name;
    std::int64_t size = 0;
};

// What the local service keeps, under one root folder: accounts, friends, presence and achievements
// in "online.db", each account's cloud files in "users/<account>/cloud/". The running service uses
// it, and so do the tests and `re-online` to look and to seed.
class COnlineStore
{
public:
    // Opens the root (made when missing) and its database; with bInMemory the database lives in
    // memory and only the cloud files are on disk. False with a reason.
    bool Open(const std::string& root, bool bInMemory, std::string& error);
    void Close() { m_Database.Close(); }
    bool IsOpen() const { return m_Database.IsOpen(); }
    const std::string& GetRoot() const { return m_root; }
    // The damaged database moved aside by Open; empty when there was none.
    const std::string& GetDamagedDatabase() const { return m_Database.GetMovedAside(); }
    COnlineDatabase& GetDatabase() { return m_Database; }

    // --- Accounts (names are unique without regard to case)
    std::optional<TOnlineUser> FindUser(const std::string& name);
    std::optional<TOnlineUser> FindUser(std::uint32_t accountId);
    // A new account; nothing when the name is taken or not valid (empty, over 63 bytes).
    std::optional<TOnlineUser> AddUser(const std::string& name, const std::string& country = "US");
    bool SetCountry(std::uint32_t accountId, const std::string& country);
    bool RemoveUser(std::uint32_t accountId);
    std::vector<TOnlineUser> ListUsers();

    // --- Friends: a friendship is mutual.
    bool AddFriends(std::uint32_t a, std::uint32_t b);
    bool RemoveFriends(std::uint32_t a, std::uint32_t b);
    std::vector<std::uint32_t> ListFriends(std::uint32_t accountId);

    // --- Presence
    bool SetPresence(std::uint32_t accountId, const std::string& key, const std::string& value);
    std::string GetPresence(std::uint32_t accountId, const std::string& key);

    // --- Achievements
    std::vector<TOnlineAchievement> ListAchievements(std::uint32_t accountId);
    // Whether the account has the achievement unlocked (false for one never set).
    bool IsAchieved(std::uint32_t accountId, const std::string& apiName);
    // Stores unlocks (true) and locks (false) in one transaction; unlocks keep an earlier time.
    bool StoreAchievements(std::uint32_t accountId, const std::vector<std::pair<std::string, bool>>& changes,
                           std::int64_t now);

    // --- Cloud files
    static bool IsValidCloudFileName(const std::string& name);
    std::string CloudFolder(std::uint32_t accountId) const;
    std::vector<TCloudFileInfo> ListCloudFiles(std::uint32_t accountId) const;
    // -1 when the file does not exist.
    std::int64_t CloudFileSize(std::uint32_t accountId, const std::string& name) const;
    // Up to `capacity` bytes; -1 when the file cannot be read.
    std::int64_t ReadCloudFile(std::uint32_t accountId, const std::string& name, void* data,
                               std::int64_t capacity) const;
    // Replaces the file whole and crash-safe, after renaming the listed files of the folder in
    // order; all or nothing.
    bool WriteCloudFile(std::uint32_t accountId, const std::string& name, const void* data, std::int64_t size,
                        const std::vector<std::pair<std::string, std::string>>& renames = {});
    bool DeleteCloudFile(std::uint32_t accountId, const std::string& name);

private:
    bool MakeCloudFolder(std::uint32_t accountId) const;

    std::string m_root;
    COnlineDatabase m_Database;
};
