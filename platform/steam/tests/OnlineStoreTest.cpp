// The store's schema steps run once: a database opened again keeps its data and its version.

#include "platform/steam/OnlineStore.h"
#include "platform/steam/OnlineSchema.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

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
