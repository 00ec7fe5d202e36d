/*
 * Tests how finished events open further events, stages and themes. A test writes level folders
 * with Add, reads them with Load, edits the profile's records and calls UpdateProgress, which
 * walks the catalogue and returns 1 when something changed and 0 when nothing did. The results are
 * then read from the lock flags, the queued notices, the recorded achievements and the menu.
 * Folders are numbered from 1 but lookups count from 0, so Add(1, 2, 1) is read back as Event(0,
 * 1, 0).
 */
#include "ContentFixture.h"

#include "powder/App/GameMenuSeam.h"
#include "powder/App/UserLevelPerformance.h"

#include <string>
#include <vector>

namespace
{

// The trailing space separates the map from whatever attributes Add appends.
constexpr char kMap[] = "MapName=\"M.XML\" ";

class ProgressTest : public ContentTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as the manager the menu is attached to comes from
        // there.
        ContentTest::SetUp();
        manager->m_pGameMenu = &menu;
    }
    void TearDown() override
    {
        // The menu belongs to the fixture, not to the manager, so it is detached before the base
        // class takes the manager down.
        manager->m_pGameMenu = nullptr;
        ContentTest::TearDown();
    }
    // theme/stage/event folders numbered from 1; attributes after the map.
    void Add(int t, int s, int e, const std::string& attributes = "")
    {
        // The zero is written in front of every number, so only single digits give two-digit
        // folder names; event 10 would become E010.
        Level("W0" + std::to_string(t) + "_T/S0" + std::to_string(s) + "_S/E0" + std::to_string(e) + "_E",
              kMap + attributes);
    }
    // Gives the profile's own record rather than a copy, so what a test writes to it is what the
    // next UpdateProgress reads.
    CUserLevelPerformance& Record(int t, int s, int e)
    {
        CUserLevelPerformance* record = manager->m_UserInfo.FindLevelRecord(t, s, e);
        EXPECT_NE(nullptr, record);
        return *record;
    }
    // Sets the flag and nothing more: locks, notices and achievements follow only with the next
    // UpdateProgress.
    void Complete(int t, int s, int e) { Record(t, s, e).Complete = 1; }
    bool Unlocked(int t, int s, int e) const { return !Event(t, s, e).m_bLocked; }
    const std::vector<TUnlockEvent>& Notices() const { return manager->m_UserInfo.GetUnlockEvents(); }
    const std::vector<int>& Achievements() const { return services.users.m_Achievements; }

    CRecordingGameMenu menu;
};

TEST_F(ProgressTest, ANewProfileOpensTheVeryFirstEventOnlyWhenItIsEasy)
{
    Add(1, 1, 1);
    Add(1, 1, 2);
    Add(1, 2, 1, "Difficulty=\"0\"");
    Load();
    EXPECT_EQ(1, manager->UpdateProgress());
    EXPECT_TRUE(Unlocked(0, 0, 0));
    // Open means unlocked and not yet completed; a stage with such an event has m_bHasOpenEvents
    // set.
    EXPECT_EQ(1, Event(0, 0, 0).m_bOpen);
    EXPECT_FALSE(Unlocked(0, 0, 1));
    EXPECT_FALSE(Unlocked(0, 1, 0));
    EXPECT_EQ(0, Stage(0, 0).m_bLocked);
    EXPECT_EQ(1, Stage(0, 0).m_bHasOpenEvents);
    EXPECT_EQ(0, Stage(0, 0).m_bCompleted);
    EXPECT_EQ(1, Stage(0, 1).m_bLocked);
    EXPECT_EQ(0, Theme(0).m_bLocked);
    EXPECT_EQ((std::vector<TUnlockEvent>{{1, -1, -1}, {0, 0, 0}}), Notices());
    EXPECT_EQ(-1, menu.m_nNewlyUnlockedTheme) << "the first theme never counts as newly opened";

    std::filesystem::remove_all(folder.Path() / "Data/Worlds");
    Add(1, 1, 1, "Difficulty=\"1\"");
    manager->m_UserInfo.Load();
    EXPECT_FALSE(Unlocked(0, 0, 0)) << "a Medium first event waits for the cap";
}

TEST_F(ProgressTest, EventsOpenInOrderAndAFirstStarCountsAsCompleted)
{
    for (int e = 1; e <= 3; ++e)
        Add(1, 1, e);
    Load();
    manager->UpdateProgress();
    Complete(0, 0, 0);
    EXPECT_EQ(1, manager->UpdateProgress());
    EXPECT_TRUE(Unlocked(0, 0, 1));
    EXPECT_EQ(0, Event(0, 0, 0).m_bOpen) << "completed";
    EXPECT_FALSE(Unlocked(0, 0, 2));
    // Only the star is set. One call must both mark the event completed and, on the strength of
    // that, open the third event.
    Record(0, 0, 1).Star1 = 1;
    manager->UpdateProgress();
    EXPECT_EQ(1, Record(0, 0, 1).Complete) << "the first star marks the event completed";
    EXPECT_TRUE(Unlocked(0, 0, 2));
}

TEST_F(ProgressTest, ACompanionOpensWithTheEventBeforeIt)
{
    Add(1, 1, 1);
    Add(1, 1, 2);
    // Flag 1 makes an event a companion. Completing event 1 opens event 2, event 3 follows event 2
    // and event 4 follows event 3, all in one call.
    Add(1, 1, 3, "UnlockingFlags=\"1\"");
    Add(1, 1, 4, "UnlockingFlags=\"1\"");
    Load();
    manager->UpdateProgress();
    EXPECT_FALSE(Unlocked(0, 0, 2));
    Complete(0, 0, 0);
    manager->UpdateProgress();
    EXPECT_TRUE(Unlocked(0, 0, 1));
    EXPECT_TRUE(Unlocked(0, 0, 2)) << "unlocked with its predecessor, nothing completed";
    EXPECT_TRUE(Unlocked(0, 0, 3)) << "and a chain of companions follows";
}

TEST_F(ProgressTest, OnlyACompletedKeyEventOpensTheNextStage)
{
    Add(1, 1, 1);
    // Flag 2 makes a key event. Completing the ordinary event before it opens this one but leaves
    // the second stage shut.
    Add(1, 1, 2, "UnlockingFlags=\"2\"");
    Add(1, 2, 1);
    // This companion stays locked although the event before it, in the second stage, gets
    // unlocked: the flag does not reach across a stage boundary.
    Add(1, 3, 1, "UnlockingFlags=\"1\"");
    Load();
    Complete(0, 0, 0);
    manager->UpdateProgress();
    EXPECT_FALSE(Unlocked(0, 1, 0)) << "ordinary events open no stage";
    Complete(0, 0, 1);
    manager->UpdateProgress();
    EXPECT_TRUE(Unlocked(0, 1, 0));
    EXPECT_FALSE(Unlocked(0, 2, 0)) << "stage 2 has no key event";
    EXPECT_NE(std::find(Notices().begin(), Notices().end(), TUnlockEvent{0, 0, 1}), Notices().end());
}

TEST_F(ProgressTest, KeyEventsInLastStagesRaiseTheDifficultyCap)
{
    // Each theme has one stage, which is therefore its last, so each key event here raises the cap
    // by one step: difficulty 1 after the first theme, 2 after the second and 3 after the third.
    Add(1, 1, 1, "UnlockingFlags=\"2\"");
    Add(1, 1, 2, "Difficulty=\"1\"");
    // A companion still obeys the cap. Its predecessor opens after the first key event, but
    // difficulty 2 keeps this one locked until the second.
    Add(1, 1, 3, "UnlockingFlags=\"1\" Difficulty=\"2\"");
    Add(2, 1, 1, "UnlockingFlags=\"2\"");
    Add(2, 1, 2, "UnlockingFlags=\"1\" Difficulty=\"1\"");
    Add(3, 1, 1, "Difficulty=\"0\" UnlockingFlags=\"2\"");
    Add(3, 1, 2, "Difficulty=\"3\" UnlockingFlags=\"1\"");
    Load();
    manager->UpdateProgress();
    EXPECT_FALSE(Unlocked(1, 0, 0));
    Complete(0, 0, 0);
    EXPECT_EQ(1, manager->UpdateProgress());
    EXPECT_TRUE(Unlocked(0, 0, 1)) << "Medium opens with the first theme's last-stage key event";
    EXPECT_FALSE(Unlocked(0, 0, 2)) << "Hard waits";
    EXPECT_TRUE(Unlocked(1, 0, 0));
    EXPECT_TRUE(Unlocked(1, 0, 1)) << "a Medium companion in the same call";
    EXPECT_EQ(1, menu.m_nNewlyUnlockedTheme);
    // The raised cap also has to reach back: completing an event of the second theme opens a
    // waiting one in the first.
    Complete(1, 0, 0);
    manager->UpdateProgress();
    EXPECT_TRUE(Unlocked(0, 0, 2)) << "Hard opens with the second theme's";
    EXPECT_TRUE(Unlocked(2, 0, 0));
    EXPECT_EQ(2, menu.m_nNewlyUnlockedTheme);
    EXPECT_FALSE(Unlocked(2, 0, 1)) << "Extreme waits for the third theme";
    Complete(2, 0, 0);
    manager->UpdateProgress();
    EXPECT_TRUE(Unlocked(2, 0, 1));
    const std::vector<TUnlockEvent>& notices = Notices();
    EXPECT_NE(std::find(notices.begin(), notices.end(), TUnlockEvent{9, -1, -1}), notices.end());
    EXPECT_NE(std::find(notices.begin(), notices.end(), TUnlockEvent{10, -1, -1}), notices.end());
}

TEST_F(ProgressTest, AbilitiesQueueTheirNotices)
{
    // Only the first event gets completed. The second is merely unlocked by that, so its ability
    // must not be announced yet.
    Add(1, 1, 1, "AbilityUnlock=\"9\"");
    Add(1, 1, 2, "AbilityUnlock=\"11\"");
    Load();
    manager->UpdateProgress();
    Complete(0, 0, 0);
    manager->UpdateProgress();
    const std::vector<TUnlockEvent>& notices = Notices();
    EXPECT_NE(std::find(notices.begin(), notices.end(), TUnlockEvent{3, -1, -1}), notices.end());
    EXPECT_EQ(std::find(notices.begin(), notices.end(), TUnlockEvent{5, -1, -1}), notices.end())
        << "the Ballistic notice waits for the event's completion";
}

TEST_F(ProgressTest, TenCompletedComboRushEventsAwardTheComboAchievementAndNineDoNot)
{
    for (int e = 1; e <= 9; ++e)
        Add(1, 1, e, "TargetType=\"50\"");
    // Written without Add, whose fixed zero suits only single-digit numbers.
    Level("W01_T/S01_S/E10_E", std::string(kMap) + "TargetType=\"50\"");
    Load();
    // The records are completed directly, whether or not their events are unlocked. Nine is one
    // short of the achievement, so the next call must not award it.
    for (int e = 0; e < 9; ++e)
        Complete(0, 0, e);
    manager->UpdateProgress();
    EXPECT_EQ(std::find(Achievements().begin(), Achievements().end(), 9), Achievements().end());
    Complete(0, 0, 9);
    manager->UpdateProgress();
    EXPECT_NE(std::find(Achievements().begin(), Achievements().end(), 9), Achievements().end());
    EXPECT_NE(std::find(Achievements().begin(), Achievements().end(), 11), Achievements().end())
        << "every event completed";
    EXPECT_NE(std::find(Achievements().begin(), Achievements().end(), 8), Achievements().end());
}

TEST_F(ProgressTest, ASecondWalkWithoutChangesReportsAndQueuesNothing)
{
    Add(1, 1, 1);
    Add(1, 1, 2);
    Load();
    EXPECT_EQ(1, manager->UpdateProgress());
    const std::size_t notices = Notices().size();
    EXPECT_EQ(0, manager->UpdateProgress());
    EXPECT_EQ(notices, Notices().size());
    // 12 empties the whole queue, whatever kinds of notice are in it.
    manager->m_UserInfo.RemoveUnlockEventsOfType(12);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(ProgressTest, TheWalkKeepsTheSelectionAndCountsRankPoints)
{
    Add(1, 1, 1, "RankEarned_1Stars=\"3\" RankEarned_2Stars=\"4\" RankEarned_3Stars=\"10\"");
    Add(1, 1, 2);
    Load();
    // The walk passes through all events, yet the selected one must still be event 1 afterwards.
    manager->SelectEvent(1);
    // Stars 1 and 3 without star 2 earn 3 + 10 = 13 points; the 4 of the missing star are left
    // out. Two events of three stars each make the 6 possible.
    Record(0, 0, 0).Star1 = 1;
    Record(0, 0, 0).Star3 = 1;
    manager->UpdateProgress();
    EXPECT_EQ(13, manager->m_nRankPoints);
    EXPECT_EQ(1, manager->m_nCurrentEvent);
    EXPECT_EQ(2u, manager->m_UserInfo.TotalStars);
    EXPECT_EQ(6u, manager->m_UserInfo.GetThemeRecord(0)->StarsPossible);
}

} // namespace
