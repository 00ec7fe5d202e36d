/*
 * Builds a level's trophies from type and value pairs and drives them through the calls that can
 * win them: the scene's frame update, explosions, the end of a round and a direct award by type.
 * Declare fills the level description and creates the list, and the tests then change the scene or
 * the tracker and read back which slots are won and which awards the HUD recorded. Trophies are
 * addressed by their slot in the created list, not by type. The last test uses the plain scoring
 * fixture and checks the scene's bookkeeping of group centres and particle counts.
 */
#include "ScoringFixture.h"
#include "powder/App/GameLevelData.h"
#include "powder/Scene/GameMode.h"
#include "powder/Trophies/BaseTrophy.h"
#include "powder/Trophies/StuntTrophy.h"
#include "powder/Trophies/TrophyFactory.h"
#include "powder/Trophies/TrophyList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

class TrophyTest : public ScoringTest
{
protected:
    void TearDown() override
    {
        // The level is a member of this class and is destroyed before the base part of the
        // fixture, so the scene must let go of it first.
        scene->m_pLevelData = nullptr;
        ScoringTest::TearDown();
    }
    CTrophyList& Trophies() { return manager->trophies; }
    // The recording list notes explosions for the bomb tests; here the trophies hear of them.
    void Explode(int nSizeClass) { Trophies().CTrophyList::OnExplosionAll(nSizeClass); }
    // The level's trophies, in order; the scene's level description lists them.
    void Declare(std::initializer_list<std::pair<int, int>> trophies)
    {
        // Just the given slots are written. A second Declare in the same test leaves later slots
        // as they were, so a shorter list needs a closing {0, 0} if the old entries must not come
        // back.
        int k = 0;
        for (const auto& [nType, nValue] : trophies)
        {
            level.m_nTrophyType[k] = nType;
            level.m_nTrophyValue[k] = nValue;
            ++k;
        }
        scene->m_pLevelData = &level;
        Trophies().CreateLevelTrophies();
    }
    CGameLevelData level;
};

TEST_F(TrophyTest, TheFactoryMakesTypes1To24AndNothingElse)
{
    // Runs two past either end, so that -1, 0, 25 and 26 must give null.
    for (int nType = -1; nType <= 26; ++nType)
    {
        // The factory hands back a raw pointer that the caller owns.
        std::unique_ptr<CBaseTrophy> pTrophy(CreateTrophy(nType, 2));
        EXPECT_EQ(nType >= 1 && nType <= 24, pTrophy != nullptr) << nType;
        if (pTrophy)
        {
            EXPECT_EQ(nType, pTrophy->m_nType);
        }
    }
    // The value 4 shows up just in the names that carry a number; Air_Strike_Master, for one,
    // ignores it.
    const std::pair<int, const char*> names[] = {
        {1, "Slides_4"},   {6, "Air_Strike_Master"}, {12, "nonstop_Combo"}, {17, "Combo_4"},
        {21, "Mammoth_4"}, {24, "Drobbles_Unite"},   {0, "Nothing"},        {25, "Nothing"}};
    for (const auto& [nType, pszName] : names)
    {
        String name;
        GetTrophyName(name, nType, 4);
        EXPECT_STREQ(pszName, static_cast<const char*>(name)) << nType;
    }
}

TEST_F(TrophyTest, AFirstTypeOf0MeansNoTrophiesAndAnOutOfRangeTypeIsSkipped)
{
    // Type 0 ends the list, so the valid trophy in the second slot is not created.
    Declare({{0, 0}, {1, 1}});
    EXPECT_EQ(0, Trophies().GetCount());
    // Type 99 is passed over without ending the list, so the trophy behind it is the one counted.
    Declare({{99, 1}, {1, 1}, {0, 0}});
    EXPECT_EQ(1, Trophies().GetCount());
    EXPECT_EQ(0, Trophies().IsTrophyAchieved(3));
}

TEST_F(TrophyTest, OneSplitOfThreePairsWinsSplits3)
{
    Declare({{1, 1}, {3, 3}});
    CStunt split = Event(SCORE_SPLIT, D3DXVECTOR2(1.0f, 1.0f));
    split.m_nPoints = 1600;
    split.m_nHits = 2;
    Tracker().m_Stunts.Add(split);
    scene->UpdateTrophies();
    EXPECT_EQ(0, Trophies().IsTrophyAchieved(1));
    // The stored stunt is changed in place and no new one is added, so the update has to look at
    // the tracker's stunts again rather than at new arrivals.
    Tracker().m_Stunts[0].m_nHits = 3;
    scene->UpdateTrophies();
    EXPECT_EQ(1, Trophies().IsTrophyAchieved(1));
    EXPECT_EQ(0, Trophies().IsTrophyAchieved(0));
    EXPECT_EQ(0, Trophies().IsTrophyAchieved(3)) << "past the end";
    // The HUD is given the slot, 1, and not the trophy's type, 3.
    EXPECT_EQ((std::vector<int>{1}), hud->m_TrophyAwards);
    scene->UpdateTrophies();
    EXPECT_EQ(1u, hud->m_TrophyAwards.size()) << "won once";
}

TEST_F(TrophyTest, AComboTrophyAbove1IsWonOnlyInComboRush)
{
    for (int nMode : {GAME_MODE_FREESTYLE, GAME_MODE_COMBO_RUSH})
    {
        scene->m_nGameMode = nMode;
        delete scene->m_pStuntTracker;
        // A new tracker for each mode, or the second pass would start with the combo already
        // active and its first check would fail.
        scene->m_pStuntTracker = new CScoreCombo();
        Declare({{17, 2}});
        Tracker().m_nComboCount = 5;
        scene->UpdateTrophies();
        EXPECT_EQ(0, Trophies().IsTrophyAchieved(0)) << "no combo runs yet";
        Tracker().m_bComboActive = 1;
        scene->UpdateTrophies();
        EXPECT_EQ(nMode == GAME_MODE_COMBO_RUSH ? 1 : 0, Trophies().IsTrophyAchieved(0)) << nMode;
    }
}

TEST_F(TrophyTest, ExplosionsCountAcrossARestartAndBackToTheCheckpoint)
{
    Declare({{18, 2}, {20, 1}});
    Explode(0);
    // The restart keeps what was counted: slot 0 stands at one of two after the explosion above.
    Trophies().ResetAll();
    Explode(4);
    Explode(-1);
    EXPECT_EQ(0, Trophies().IsTrophyAchieved(0)) << "size classes outside 0..3 do not count";
    // Saved with a count of one, as the size classes 4 and -1 added nothing.
    Trophies().SaveCheckpointAll();
    Explode(1);
    EXPECT_EQ(1, Trophies().IsTrophyAchieved(0)) << "one before the restart, one after";
    EXPECT_EQ(0, Trophies().IsTrophyAchieved(1)) << "too small for Huge";
    // Takes slot 0 from two back to one. The explosion of class 3 then makes it two again and is
    // also large enough for slot 1.
    Trophies().RestoreCheckpointAll();
    Trophies().ResetAll();
    Explode(3);
    EXPECT_EQ(1, Trophies().IsTrophyAchieved(1));
    EXPECT_EQ(1, Trophies().IsTrophyAchieved(0)) << "back to one at the checkpoint, then the third";
}

TEST_F(TrophyTest, RoundEndTrophiesAwardAtEveryRoundEndTheirRuleHolds)
{
    Declare({{13, 0}, {22, 0}, {12, 0}});
    scene->m_nFlipCount = 1;
    scene->m_bFirstCombo = 1;
    Trophies().OnRoundEndAll();
    // Called twice because these trophies award again at the next round end, hence slots 0 and 2
    // twice in the list below. The split trophy above is awarded once.
    Trophies().OnRoundEndAll();
    EXPECT_EQ(1, Trophies().IsTrophyAchieved(0));
    EXPECT_EQ(0, Trophies().IsTrophyAchieved(1));
    EXPECT_EQ(1, Trophies().IsTrophyAchieved(2));
    EXPECT_EQ((std::vector<int>{0, 2, 0, 2}), hud->m_TrophyAwards);
    // Only the profile's award awards the stunt-less kinds.
    Declare({{15, 0}, {23, 0}});
    scene->UpdateTrophies();
    Trophies().OnRoundEndAll();
    EXPECT_EQ(0, Trophies().IsTrophyAchieved(0));
    // Takes a trophy type, not a slot: type 23 sits in slot 1.
    Trophies().AwardType(23);
    EXPECT_EQ(1, Trophies().IsTrophyAchieved(1));
}

TEST_F(TrophyTest, WhatACouldHaveBeenStuntCountNeverWrapsBelowZero)
{
    // The first number is unsigned, so 0 - 2 would wrap to a huge count. The result is held at 0
    // instead, as is 3 - 2 - 5, while 7 - 2 - 1 gives 4.
    EXPECT_EQ(0, PossibleStunts(0u, 2u, 0));
    EXPECT_EQ(0, PossibleStunts(3u, 2u, 5));
    EXPECT_EQ(4, PossibleStunts(7u, 2u, 1));
    // Every Drobble still in play: nothing could have done it, so the trophy is won at once.
    Declare({{8, 0}});
    NewGroup(JELLY_DROBBLE);
    NewGroup(JELLY_DROBBLE);
    Trophies().OnRoundEndAll();
    EXPECT_EQ(1, Trophies().IsTrophyAchieved(0));
}

TEST_F(TrophyTest, WithoutASceneTrophiesDoNothing)
{
    Declare({{16, 0}});
    CScopedFrontEndState playing;
    CBaseTrophy* pTrophy = Trophies().GetTrophy(0);
    CGameScene* pScene = gGlobalPointerToScene;
    // Both the frame update and a direct Award must cope with a null scene. The pointer is put
    // back before the scene is used again.
    gGlobalPointerToScene = nullptr;
    Trophies().FrameUpdateAll();
    pTrophy->Award();
    gGlobalPointerToScene = pScene;
    EXPECT_EQ(0, pTrophy->m_bAchieved);
    // A target of 0 is met without a single stunt, so it was the missing scene alone that held the
    // trophy back above.
    scene->UpdateTrophies();
    EXPECT_EQ(1, pTrophy->m_bAchieved) << "a target of 0 stunts";
}

} // namespace

namespace
{

TEST_F(ScoringTest, TheUpdateRemembersCentresAndGathersParticleCountsByColour)
{
    CPowderBall* pRed = Body(D3DXVECTOR2(10.0f, 20.0f));
    CPowderBall* pBlue = Body(D3DXVECTOR2(30.0f, 40.0f));
    pBlue->m_nColorID = 1;
    pRed->m_pGroup->m_vCentre = D3DXVECTOR2(11.0f, 21.0f);
    scene->RememberGroupCentres();
    EXPECT_EQ(D3DXVECTOR2(11.0f, 21.0f), pRed->m_pGroup->m_vPrevCentre);
    // Counts left from the last update are cleared before the particles report; nobody reported.
    pRed->m_nParticleCount = 4;
    // A sum left without any reporting particle would otherwise be divided by a count of zero. It
    // must come back as (0, 0).
    pRed->m_vParticleSum = D3DXVECTOR2(8.0f, 8.0f);
    scene->CollectParticleStatistics();
    EXPECT_EQ(0, pRed->m_nParticleCount);
    EXPECT_EQ(D3DXVECTOR2(0.0f, 0.0f), pRed->m_vParticleSum) << "no mean of nothing";
    EXPECT_EQ(1, pBlue->m_bParticleFlag) << "flagged while groups are in play";
    EXPECT_EQ(0, scene->m_nBurstParticles);
}

} // namespace
