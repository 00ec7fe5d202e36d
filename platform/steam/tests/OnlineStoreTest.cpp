// The store's schema steps run once: a database opened again keeps its data and its version.

#include "platform/steam/OnlineStore.h"
#include "platform/steam/OnlineSchema.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(OnlineStore, AReopenedDatabaseKeepsItsDataAndSchemaVersion)
{
    const testkit::TempDir dir;
    std::string error;
    std::uint32_t account = 0;
    {
        COnlineStore store;
        ASSERT_TRUE(store.Open(dir.Path().string(), false, error)) << error;
        const auto user = store.AddUser("Player");
        ASSERT_TRUE(user);
        account = user->accountId;
        ASSERT_TRUE(store.StoreAchievements(account, {{"A", true}}, 100));
        ASSERT_TRUE(store.StoreAchievements(account, {{"A", true}}, 200));
    }
    COnlineStore store;
    ASSERT_TRUE(store.Open(dir.Path().string(), false, error)) << error;
    EXPECT_TRUE(store.GetDamagedDatabase().empty());
    ASSERT_TRUE(store.FindUser("Player"));
    const auto list = store.ListAchievements(account);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(100, list[0].unlockTime) << "a second unlock keeps the first time";
    CSqlStatement version = store.GetDatabase().Prepare("PRAGMA user_version");
    ASSERT_TRUE(version.Step());
    EXPECT_EQ(static_cast<std::int64_t>(OnlineSchemaStepCount()), version.ColumnInt(0));
    ASSERT_TRUE(store.RemoveUser(account));
    EXPECT_TRUE(store.ListAchievements(account).empty()) << "an account's records go with it";
}

} // namespace

namespace
{

// Ranks come from the board's order kept in memory: every change must reach it, made by this
// connection (uploads, a removed account), by another connection on the same file, or undone.
TEST(OnlineStore, RanksFollowEveryChangeOfTheBoardWhicheverConnectionMadeIt)
{
    const testkit::TempDir dir;
    std::string error;
    COnlineStore first;
    COnlineStore second;
    ASSERT_TRUE(first.Open(dir.Path().string(), false, error)) << error;
    ASSERT_TRUE(second.Open(dir.Path().string(), false, error)) << error;
    std::vector<std::uint32_t> users;
    for (const char* name : {"A", "B", "C", "D"})
        users.push_back(first.AddUser(name)->accountId);
    const std::int64_t board = first.FindOrCreateBoard("Board", 2, 1)->boardId;
    for (std::size_t i = 0; i < users.size(); ++i)
        ASSERT_TRUE(first.UploadScore(board, users[i], 100 - static_cast<std::int32_t>(i) * 10, {}, false));
    const auto ranks = [&](COnlineStore& store)
    {
        std::vector<std::int32_t> out;
        for (std::uint32_t user : users)
        {
            const auto entry = store.FindEntry(board, user);
            out.push_back(entry ? entry->rank : 0);
        }
        return out;
    };
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3, 4}), ranks(first));
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3, 4}), ranks(second));

    // D climbs to the top through the other connection; the first sees it at its next look.
    ASSERT_TRUE(second.UploadScore(board, users[3], 500, {}, false));
    EXPECT_EQ((std::vector<std::int32_t>{2, 3, 4, 1}), ranks(first));
    const auto around = first.ListEntriesAround(board, users[1], -1, 1);
    ASSERT_EQ(3u, around.size());
    EXPECT_EQ(users[0], around[0].accountId);
    EXPECT_EQ(2, around[0].rank);
    EXPECT_EQ(users[2], around[2].accountId);

    // An equal score set later ranks after the earlier one; a removed account leaves the board.
    ASSERT_TRUE(first.UploadScore(board, users[2], 100, {}, false));
    EXPECT_EQ((std::vector<std::int32_t>{2, 4, 3, 1}), ranks(first));
    ASSERT_TRUE(first.RemoveUser(users[0]));
    EXPECT_EQ((std::vector<std::int32_t>{0, 3, 2, 1}), ranks(first));
    EXPECT_EQ((std::vector<std::int32_t>{0, 3, 2, 1}), ranks(second));
    const auto friends = second.ListFriendEntries(board, users[1]);
    ASSERT_EQ(1u, friends.size());
    EXPECT_EQ(3, friends[0].rank);
}

// Stored details are little-endian 32-bit values: a partial tail and values past the most an entry
// keeps are dropped.
TEST(BoardDetails, ReadFromTheStoredBytes)
{
    struct Case
    {
        std::vector<unsigned char> bytes;
        std::vector<std::int32_t> values;
    };
    std::vector<unsigned char> tooMany((kMaxBoardDetails + 1) * 4, 0);
    tooMany[kMaxBoardDetails * 4] = 9;
    const Case cases[] = {
        {{}, {}},
        {{1, 0, 0, 0, 0x00, 0x01, 0x00, 0x00}, {1, 256}},
        {{0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0}, {-1}},
        {tooMany, std::vector<std::int32_t>(kMaxBoardDetails, 0)},
    };
    for (const Case& c : cases)
    {
        const CBoardDetails details = CBoardDetails::FromBytes(c.bytes);
        EXPECT_EQ(c.values, std::vector<std::int32_t>(details.begin(), details.end())) << c.bytes.size();
    }
}

} // namespace
