/*
 * Checks RecolourDrobbles, which moves a Drobble whose colour has no bombs left to the colour that
 * needs it most. The tests set the scene's bomb and Drobble counts per colour directly, call it
 * once, and read back the ball's colour, the counts, the recorded bursts and the sound. The
 * fixture keeps a scene, a recording game manager and one group; the manager must be made after
 * the scene and destroyed before it.
 */
#include "GroupStateFixture.h"

#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameMode.h"
#include "testkit/game/RecordingGameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using TCounts = std::array<std::uint32_t, kSceneColorCounts>;
constexpr std::array<int, 4> kRingBurst = {1, 0, 1, 0};
constexpr int kSoundRecolour = 82;

// One Drobble of colour 0 in Combo Rush, in a group that records its bursts.
class RecolourTest : public GroupStateTest
{
protected:
    void SetUp() override
    {
        GroupStateTest::SetUp();
        // After the scene: a scene made while a game runs reads the game's colour files.
        manager = std::make_unique<CRecordingGameManager>();
        Scene().m_nGameMode = GAME_MODE_COMBO_RUSH;
        drobble = AddRecordingDrobble(D3DXVECTOR2(960.0f, 600.0f));
        drobble->SetColorIndex(0);
    }
    void TearDown() override
    {
        // Before the scene: a scene released while a game runs empties the game's trophy list.
        manager.reset();
        GroupStateTest::TearDown();
    }

    // A row that lists three colours leaves the rest of its array zero, so the copy also clears
    // counts set by an earlier row.
    void SetCounts(const TCounts& bombs, const TCounts& drobbles)
    {
        std::copy(bombs.begin(), bombs.end(), Scene().m_anColorBombs);
        std::copy(drobbles.begin(), drobbles.end(), Scene().m_anColorDrobbles);
    }
    TCounts Drobbles() const
    {
        TCounts counts;
        std::copy(std::begin(world->Scene().m_anColorDrobbles), std::end(world->Scene().m_anColorDrobbles),
                  counts.begin());
        return counts;
    }
    // Returns a copy, so a snapshot taken before the call can be compared with the counts after
    // it.
    TCounts Bombs() const
    {
        TCounts counts;
        std::copy(std::begin(world->Scene().m_anColorBombs), std::end(world->Scene().m_anColorBombs),
                  counts.begin());
        return counts;
    }
    // A fresh scene for the next case.
    void Rebuild()
    {
        // Runs this class's overrides, so the manager goes before the old scene and comes after
        // the new one. SetUp then points drobble at a new group; a pointer saved earlier must not
        // be used afterwards.
        TearDown();
        SetUp();
    }
    int Colour() const { return drobble->m_Powders[0]->m_nColorID; }
    // Needed where rows share one scene: without it the bursts and sounds of earlier rows would
    // add up and the counts of one would fail.
    void Forget()
    {
        drobble->m_Bursts.clear();
        sounds.Clear();
    }

    std::unique_ptr<CRecordingGameManager> manager;
    CBurstRecordingGroup* drobble = nullptr;
};

TEST_F(RecolourTest, AStrandedDrobbleTakesTheColourWithMostBombsPerDrobble)
{
    struct Case
    {
        const char* pszName;
        TCounts bombs;
        TCounts drobbles;
        int nTarget;
        TCounts drobblesAfter;
    };
    // Colour 0 has no bombs in these rows, so the Drobble has to move. In the first row colour 1
    // has 1 bomb for 1 Drobble and colour 2 has 3 for 1, so 2 wins; the count of colour 0 falls
    // from 2 to 1 and that of colour 2 rises from 1 to 2. With no Drobbles counted anywhere, the
    // choice falls back to colour 0: its count stays at zero when one is taken off, then one is
    // added, which gives the expected 1.
    const Case cases[] = {
        {"more bombs per Drobble wins", {0, 1, 3}, {2, 1, 1}, 2, {1, 1, 2}},
        {"a tie goes to the lower colour", {0, 2, 2}, {1, 1, 1}, 1, {0, 2, 1}},
        {"a quarter of a bomb per Drobble against one in 32", {0, 1, 2}, {1, 8, 1}, 2, {0, 8, 2}},
        // Dividing by the empty count would make colour 1 infinitely needy.
        {"a colour without Drobbles wants none", {0, 4, 1}, {2, 0, 1}, 2, {1, 0, 2}},
        {"no Drobbles anywhere: the first colour", {0, 0, 3}, {0, 0, 0}, 0, {1, 0, 0}},
        {"the own count never drops below zero", {0, 2, 0}, {0, 1, 0}, 1, {0, 2, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The previous row has recoloured the ball, so it starts again from colour 0 before the
        // counts are set.
        drobble->SetColorIndex(0);
        SetCounts(c.bombs, c.drobbles);
        Forget();

        Scene().RecolourDrobbles();

        EXPECT_EQ(c.nTarget, Colour());
        EXPECT_EQ(c.drobblesAfter, Drobbles());
        // An ASSERT, because the next line indexes the first burst; the sound count below likewise
        // guards the use of Last.
        ASSERT_EQ(1u, drobble->m_Bursts.size());
        EXPECT_EQ(kRingBurst, drobble->m_Bursts[0]);
        ASSERT_EQ(1, sounds.CountOf(kSoundRecolour));
        EXPECT_EQ(1.0f, sounds.Last(kSoundRecolour)->fVolume);
        EXPECT_EQ(1.0f, sounds.Last(kSoundRecolour)->fPitch);
    }
}

TEST_F(RecolourTest, OnlyPlainDrobblesOfAColourWithoutBombsAreRecoloured)
{
    struct Case
    {
        const char* pszName;
        std::function<void()> fnSetUp;
        int nColour;
    };
    // The lambdas read drobble when they run, not when the table is built, so after Rebuild they
    // change the new group.
    const Case cases[] = {
        {"Diz Eduvor Oruzivoz", [&] { Scene().m_nGameMode = GAME_MODE_DIZ_EDUVOR_ORUZIVOZ; }, 0},
        {"after a spent action", [&] { drobble->m_nState = GROUP_STATE_AFTER_ACTION; }, 0},
        {"a coin pickup group", [&] { drobble->m_nJellyType = JELLY_COIN; }, 0},
        {"a bomb group", [&] { drobble->m_nJellyType = JELLY_BOMB; }, 0},
        {"marked with the override colour", [&] { drobble->m_dwFlags |= GROUP_FLAG_OVERRIDE_COLOR; }, 0},
        {"its colour has bombs left", [&] { Scene().m_anColorBombs[0] = 1; }, 0},
        {"no colour has bombs left", [&] { Scene().m_anColorBombs[1] = 0; }, 0},
        // Colour indices from round files: no count of theirs is read or written.
        {"colour index -1 from a file", [&] { drobble->m_Powders[0]->m_nColorID = -1; }, -1},
        {"colour index 4 from a file", [&] { drobble->m_Powders[0]->m_nColorID = 4; }, 4},
        {"colour index 9 from a file", [&] { drobble->m_Powders[0]->m_nColorID = 9; }, 9},
    };
    // Taken alone, these counts would recolour the Drobble to 1: its own colour has no bombs, and
    // colour 1 has three for one Drobble. Each row then changes one thing that must prevent it.
    const TCounts bombs = {0, 3, 0, 0, 0};
    const TCounts drobbles = {1, 1, 1, 0, 0};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Rebuild();
        SetCounts(bombs, drobbles);
        c.fnSetUp();
        // Taken after the row's change, since two of the rows edit the bomb counts themselves.
        const TCounts bombsBefore = Bombs();

        Scene().RecolourDrobbles();

        EXPECT_EQ(c.nColour, Colour());
        EXPECT_EQ(drobbles, Drobbles());
        EXPECT_EQ(bombsBefore, Bombs());
        EXPECT_TRUE(drobble->m_Bursts.empty());
        EXPECT_EQ(0, sounds.CountOf(kSoundRecolour));
    }
}

TEST_F(RecolourTest, AGroupWithoutPowderBallsIsLeftAlone)
{
    CBurstRecordingGroup empty;
    empty.Reset();
    // The usual Drobble would be recoloured under these counts and play the sound, so it has to
    // leave the list first.
    Scene().m_Groups.Remove(drobble);
    Scene().m_Groups.Add(&empty);
    SetCounts({0, 3, 0}, {1, 1, 1});
    Scene().RecolourDrobbles();
    EXPECT_TRUE(empty.m_Bursts.empty());
    EXPECT_EQ(0, sounds.CountOf(kSoundRecolour));
    // The group lives on the stack, so it must be out of the scene's list before this function
    // returns and the fixture releases the scene.
    Scene().m_Groups.Remove(&empty);
}

// The recolour counts as the achievement only when the player's group flies free of every line.
TEST_F(RecolourTest, RecolouringThePlayersGroupInFreeFlightIsAnAchievement)
{
    struct Case
    {
        const char* pszName;
        bool bControlled;
        int bAirborne;
        int bLineContact;
        int bSlideContact;
        int bLineContactPrev;
        bool bAwarded;
    };
    // The Drobble changes to colour 1 in each row; only the award differs. Contact in the previous
    // step also blocks it, so a group that has just left a line does not yet count as flying free.
    const Case cases[] = {
        {"in free flight", true, 1, 0, 0, 0, true}, {"not the player's", false, 1, 0, 0, 0, false},
        {"on the ground", true, 0, 0, 0, 0, false}, {"touching a line", true, 1, 1, 0, 0, false},
        {"sliding", true, 1, 0, 1, 0, false},       {"left a line only now", true, 1, 0, 0, 1, false},
    };
    auto* pController = new CPlayerController(0, -1);
    Scene().m_apControllers[0] = pController;
    Scene().m_nControllers = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The rows share one manager, so an award from an earlier row would otherwise still be
        // listed.
        manager->user.m_Achievements.clear();
        drobble->SetColorIndex(0);
        SetCounts({0, 3, 0}, {1, 1, 1});
        pController->m_pGroup = c.bControlled ? drobble : nullptr;
        drobble->m_bAirborne = c.bAirborne;
        drobble->m_bLineContact = c.bLineContact;
        drobble->m_bSlideContact = c.bSlideContact;
        drobble->m_bLineContactPrev = c.bLineContactPrev;

        Scene().RecolourDrobbles();

        EXPECT_EQ(1, Colour());
        // Comparing the whole list also catches a second award or one with another number.
        EXPECT_EQ(c.bAwarded ? std::vector<int>{21} : std::vector<int>{}, manager->user.m_Achievements);
    }
}

} // namespace
