#pragma once

#include "platform/steam/BoardRankIndex.h"
#include "platform/steam/OnlineDatabase.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

struct TOnlineBoard
{
    std::int64_t boardId = 0;
    std::string name;
    // 1 ascending, 2 descending (ELeaderboardSortMethod).
    int sortMethod = 2;
    int displayType = 1;
};

// The most details one board entry keeps.
inline constexpr std::size_t kMaxBoardDetails = 64;

// An entry's details held in place: a download of hundreds of rows allocates nothing per row.
class CBoardDetails
{
public:
    CBoardDetails() = default;
    // The stored form: little-endian 32-bit values; a partial tail is dropped, values past the most
    // an entry keeps too.
    static CBoardDetails FromBytes(std::span<const unsigned char> bytes);

    std::size_t size() const { return m_nCount; }
    bool empty() const { return m_nCount == 0; }
    const std::int32_t* begin() const { return m_Values.data(); }
    const std::int32_t* end() const { return m_Values.data() + m_nCount; }
    std::int32_t operator[](std::size_t index) const { return m_Values[index]; }

private:
    std::array<std::int32_t, kMaxBoardDetails> m_Values{};
    std::size_t m_nCount = 0;
};

struct TBoardEntry
{
    std::uint32_t accountId = 0;
    // From 1.
    std::int32_t rank = 0;
    std::int32_t score = 0;
    CBoardDetails details;
    std::uint64_t ugc = 0;
};

// What one score upload did to the user's entry.
struct TScoreChange
{
    bool bChanged = false;
    // 0 when there was no entry before.
    std::int32_t previousRank = 0;
    std::int32_t newRank = 0;
};

struct TSharedFile
{
    // Never 0 or all ones.
    std::uint64_t handle = 0;
    std::uint32_t ownerId = 0;
    // The cloud file it was shared from.
    std::string name;
    std::int64_t size = 0;
    std::int64_t sharedTime = 0;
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
    void Close()
    {
        m_Database.Close();
        m_Ranks.Forget();
    }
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

    // --- Leaderboards (names up to 127 bytes, unique without regard to case)
    static constexpr std::size_t kMaxBoardName = 127;
    static constexpr std::size_t kMaxDetails = kMaxBoardDetails;
    // The board of that name, made with the sort method and display type when missing.
    std::optional<TOnlineBoard> FindOrCreateBoard(const std::string& name, int sortMethod, int displayType);
    std::optional<TOnlineBoard> FindBoard(std::int64_t boardId);
    std::optional<TOnlineBoard> FindBoard(const std::string& name);
    std::vector<TOnlineBoard> ListBoards();
    std::int64_t CountEntries(std::int64_t boardId);
    // Keeps the better of the two scores unless bForce; a changed score takes the new details and
    // drops the attached file, and ranks after every equal score set before it. Nothing for a board
    // or user not known, or more than kMaxDetails details.
    std::optional<TScoreChange> UploadScore(std::int64_t boardId, std::uint32_t accountId, std::int32_t score,
                                            const std::vector<std::int32_t>& details, bool bForce);
    // False when the user has no entry on the board.
    bool AttachFile(std::int64_t boardId, std::uint32_t accountId, std::uint64_t ugc);
    std::optional<TBoardEntry> FindEntry(std::int64_t boardId, std::uint32_t accountId);
    // Ranks [first, last], from 1.
    std::vector<TBoardEntry> ListEntries(std::int64_t boardId, std::int64_t first, std::int64_t last);
    // The ranks from the user's plus `before` (<= 0) to plus `after` (>= 0), moved to stay within the
    // board when the user is near its top or bottom; empty when the user has no entry.
    std::vector<TBoardEntry> ListEntriesAround(std::int64_t boardId, std::uint32_t accountId,
                                               std::int64_t before, std::int64_t after);
    // The user's and the user's friends' entries in rank order.
    std::vector<TBoardEntry> ListFriendEntries(std::int64_t boardId, std::uint32_t accountId);

    // --- Shared files: bytes in "ugc/<handle>", at most kMaxSharedFileSize of them.
    static constexpr std::int64_t kMaxSharedFileSize = 64ll * 1024 * 1024;
    // Shares a copy of the user's cloud file as it is now; nothing when it cannot be read or copied.
    std::optional<TSharedFile> ShareCloudFile(std::uint32_t accountId, const std::string& name,
                                              std::int64_t now);
    std::optional<TSharedFile> FindSharedFile(std::uint64_t handle);
    std::vector<TSharedFile> ListSharedFiles();
    // The file's bytes; false when they are missing, unreadable or not the recorded size.
    bool ReadSharedFile(const TSharedFile& file, std::vector<unsigned char>& bytes) const;
    // Only the owner's: false for another user's file or a handle not known.
    bool DeleteSharedFile(std::uint64_t handle, std::uint32_t ownerId);
    std::string SharedFilePath(std::uint64_t handle) const;

private:
    bool MakeCloudFolder(std::uint32_t accountId) const;
    bool MakeFolder(const std::string& path) const;
    std::optional<TBoardEntry> EntryWithRank(std::int64_t boardId, std::uint32_t accountId);
    std::vector<TBoardEntry> ReadEntries(CSqlStatement& rows, std::int64_t firstRank, std::size_t expected);
    void RollBackBoards();

    std::string m_root;
    COnlineDatabase m_Database;
    CBoardRankIndex m_Ranks;
};
