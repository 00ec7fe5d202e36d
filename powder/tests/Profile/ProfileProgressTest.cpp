// Progress points, talents and the stunt types they open, and the developer resets, on a catalogue.

#include "ProfileFixture.h"

#include "powder/App/GameLevelData.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/UserManagerSteam.h"
#include "powder/Online/AchievementNames.h"
#include "powder/Player/ProfileTalents.h"

#include <string>
#include <vector>

namespace
{

// Derives progress points, talents and stunt types from the level records, and resets or fills
// those records in bulk. The tests write event folders, call Load() so that the manager's own
// profile has a record for each event, edit the records by hand and then call
// RecalculateProgress(), since editing a record does not by itself update what follows from it.
// OpenTalents() and OpenStunts() turn the profile's yes or no answers into lists, so that one
// comparison shows both what is open and what is still closed.
class ProfileProgressTest : public ProfileTest
{
protected:
    // Profile() in the base fixture is not const, so this const helper and the next reach the
    // profile through the manager. The indexes come out in ascending order, ready to compare with
    // a sorted list.
    std::vector<int> OpenTalents() const
    {
        std::vector<int> open;
        for (int i = 0; i < CUserInformation::kTalents; ++i)
        {
            if (manager->m_UserInfo.HasTalent(i))
                open.push_back(i);
        }
        return open;
    }
    std::vector<int> OpenStunts() const
    {
        std::vector<int> open;
        for (int i = 0; i < CUserInformation::kStuntTypes; ++i)
        {
            if (manager->m_UserInfo.HasStunt(i))
                open.push_back(i);
        }
        return open;
    }
};

TEST_F(ProfileProgressTest, StarsAndWonTrophiesEarnProgressPoints)
{
    Event(1, 1, 1, "TrophyType_1=\"3\" TrophyType_2=\"5\" TrophyType_3=\"7\"");
    Event(1, 1, 2);
    Load();
    CUserLevelPerformance& full = *Profile().FindLevelRecord(0, 0, 0);
    full.Star1 = full.Star2 = full.Star3 = 1;
    full.Trophy[0] = full.Trophy[1] = full.Trophy[2] = 1;
    Profile().FindLevelRecord(0, 0, 1)->Star1 = 1;
    Profile().RecalculateProgress(0);
    const CUserStagePerformance& stage = *Profile().GetStageRecord(0, 0);
    EXPECT_EQ(20u + 15u + 10u, Profile().ProgressPoints) << "20 + 15 for everything, 10 for a first star";
    EXPECT_EQ(20u + 15u + 10u, stage.ProgressEarned);
    // The second event offers no trophies and adds only the 20 points for its stars: 35 + 20 = 55
    // possible, of which 45 are earned.
    EXPECT_EQ(35u + 20u, stage.ProgressPossible);
}

TEST_F(ProfileProgressTest, ACompletedAbilityOpensEveryTalentUpToItAndTheirStuntTypes)
{
    Event(1, 1, 1, "AbilityUnlock=\"9\"");
    Event(1, 1, 2, "AbilityUnlock=\"11\"");
    Load();
    // Neither event is complete yet, so their abilities open nothing.
    Profile().RecalculateProgress(0);
    EXPECT_TRUE(OpenTalents().empty());
    EXPECT_EQ(std::vector<int>{0}, OpenStunts()) << "stunt type 0 is always open";
    Profile().FindLevelRecord(0, 0, 0)->Complete = 1;
    Profile().RecalculateProgress(0);
    // Ability 9 opens talents 0 to 9, not just number 9. Stunt types do not run in step with
    // talents: 0 to 8 are open except 3.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), OpenTalents());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8}), OpenStunts());
    EXPECT_EQ(1, ProfileHasTalent(9)) << "the level world asks the game's profile";
    EXPECT_EQ(0, ProfileHasTalent(10));
    EXPECT_EQ(1, ProfileHasStunt(5));
    EXPECT_EQ(0, ProfileHasStunt(3));

    // The second event, with ability 11, is selected but not complete. Passing 1 counts it all the
    // same, which takes the talents from ten to twelve; talents 10 and 11 open no further stunt
    // type.
    manager->SelectTheme(0);
    manager->SelectStage(0);
    manager->SelectEvent(1);
    Profile().RecalculateProgress(1);
    EXPECT_EQ(12u, OpenTalents().size()) << "the current event's ability counts when asked to";
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), OpenStunts());
}

TEST_F(ProfileProgressTest, AnAbilityBeyondTheLastTalentOpensThemAllAndNoMore)
{
    // Talents are numbered 0 to 11, so opening everything up to ability 40 has to stop at 11, and
    // asking for 12 answers 0.
    Event(1, 1, 1, "AbilityUnlock=\"40\"");
    Load();
    Profile().FindLevelRecord(0, 0, 0)->Complete = 1;
    Profile().RecalculateProgress(0);
    EXPECT_EQ(12u, OpenTalents().size());
    EXPECT_EQ(0, Profile().HasTalent(12));
}

TEST_F(ProfileProgressTest, ResettingProgressClearsEverythingAndTheServicesAchievements)
{
    for (int e = 1; e <= 3; ++e)
        Event(1, 1, e, "AbilityUnlock=\"2\"");
    Load();
    // This user manager takes the place of the recording one, so that awards reach the local
    // online service and can be counted there.
    CSteamUserManager users;
    SetUserManager(&users);
    for (int n : {1, 7, 23})
        users.AwardAchievement(n);
    std::uint32_t achieved = 0;
    std::uint32_t total = 0;
    users.GetAchievementCounts(&achieved, &total);
    EXPECT_EQ(3u, achieved);
    EXPECT_EQ(23u, total);
    CUserInformation& profile = Profile();
    for (int e = 0; e < 3; ++e)
    {
        CUserLevelPerformance& level = *profile.FindLevelRecord(0, 0, e);
        level.Star1 = level.Star2 = level.Complete = 1;
        // The best scores become 500, 1500 and 2500, which puts one below the 1000 floor and two
        // above it.
        level.BestScore = 500 + 1000 * e;
        level.BestTime = 900;
    }
    std::fill(std::begin(profile.StuntCount), std::end(profile.StuntCount), 5u);
    profile.TotalScore = profile.TotalBombs = profile.TotalStunts = profile.MammothCount = 9;
    profile.SawBIGB[16] = profile.SawInfoBB[15] = 1;
    // This sets the per-run flag of achievement 4. The same award at the end of the test can only
    // get through if the reset has cleared that flag.
    profile.AwardAchievementOnce(4);

    // The argument is the number of levels to keep as played: the first two stay, with 500 raised
    // to 1000 and 1500 left alone, and the third loses its 2500 and its completion.
    profile.ResetProgress(2);
    EXPECT_EQ(1000u, profile.FindLevelRecord(0, 0, 0)->BestScore) << "a played level scores at least 1000";
    EXPECT_EQ(1500u, profile.FindLevelRecord(0, 0, 1)->BestScore);
    EXPECT_EQ(1, profile.FindLevelRecord(0, 0, 1)->Star1);
    EXPECT_EQ(0u, profile.FindLevelRecord(0, 0, 2)->BestScore);
    EXPECT_EQ(0, profile.FindLevelRecord(0, 0, 2)->Complete);

    profile.ResetProgress(0);
    for (int e = 0; e < 3; ++e)
    {
        const CUserLevelPerformance& level = *profile.FindLevelRecord(0, 0, e);
        // The flags are 0 or 1, so a sum of 0 means that each of them is cleared.
        EXPECT_EQ(0, level.Star1 + level.Star2 + level.Complete);
        EXPECT_EQ(0u, level.BestScore + level.BestTime);
        EXPECT_STREQ(("_" + std::to_string(e)).c_str(), level.m_strName.c_str()) << "names are kept";
    }
    for (std::uint32_t count : profile.StuntCount)
        EXPECT_EQ(0u, count) << "all 19 stunt counts";
    EXPECT_EQ(0u, profile.TotalScore + profile.TotalBombs + profile.TotalStunts + profile.MammothCount +
                      profile.TotalStars + profile.ProgressPoints);
    EXPECT_EQ(0, profile.SawBIGB[16] + profile.SawInfoBB[15]);
    // Talent 2 came from the events' ability, and closes again once no level is complete.
    EXPECT_EQ(0, profile.HasTalent(2));
    users.GetAchievementCounts(&achieved, &total);
    EXPECT_EQ(0u, achieved) << "the service's achievements are cleared too";
    profile.AwardAchievementOnce(4);
    users.GetAchievementCounts(&achieved, &total);
    EXPECT_EQ(1u, achieved) << "the per-run flags are cleared";
    // The user manager is a local, so the fixture's recording one is put back before it is
    // destroyed.
    SetUserManager(&services.users);
}

TEST_F(ProfileProgressTest, UnlockingAllPlaysEveryLevelAndShowsTheBillboards)
{
    Event(1, 1, 1, "AbilityUnlock=\"11\"");
    Event(1, 1, 2);
    Load();
    // A notice is queued beforehand to show that UnlockAll() empties the list.
    Profile().AddUnlockEvent(1, -1, -1);
    Profile().FindLevelRecord(0, 0, 1)->BestScore = 7000;
    Profile().UnlockAll();
    // A level without a score gets the floor of 1000, while one with a best of 7000 uses that as
    // its last score.
    EXPECT_EQ(1000u, Profile().FindLevelRecord(0, 0, 0)->BestScore);
    EXPECT_EQ(7000u, Profile().FindLevelRecord(0, 0, 1)->LastScore);
    EXPECT_EQ(1, Profile().FindLevelRecord(0, 0, 1)->Complete);
    EXPECT_EQ(12u, OpenTalents().size());
    // Index 13 is the exception: it still reads as unseen although its neighbour 12 is marked.
    EXPECT_EQ(0, Profile().GetSawBIGB(13));
    EXPECT_EQ(1, Profile().GetSawBIGB(12));
    EXPECT_EQ(1, Profile().GetSawInfoBB(15));
    EXPECT_EQ(0, Profile().GetSawInfoBB(16)) << "outside the table";
    EXPECT_TRUE(Profile().GetUnlockEvents().empty());
}

} // namespace
