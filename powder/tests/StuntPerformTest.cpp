/*
 * Performs stunts on the fixture's scene and checks what they do to the score, the combo, the
 * credited groups, the user's totals and achievements, the round's targets, and the sprites and
 * sounds that show them. PerformTest first adds a stunt to the tracker's list and then performs
 * the stored element, so effects are read from the tracker, the scene and the fixture's recorders,
 * not from the local stunt a test filled in. Tests that need a round, icons or clip videos install
 * them before the first stunt. Rounds made here belong to the scene and are deleted before the
 * base fixture takes the scene down.
 */
#include "ScoringFixture.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "powder/App/GameLevelData.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scoring/ScoreBoard.h"
#include "powder/Scoring/SplitDisplayer.h"
#include "testkit/game/ScriptedVideo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class PerformTest : public ScoringTest
{
protected:
    void TearDown() override
    {
        // Cleared before the rounds go, so the scene does not hold a pointer to a deleted round
        // while the base tears down.
        scene->m_pCurrentRound = nullptr;
        scene->m_Rounds.DeleteAll();
        ScoringTest::TearDown();
    }
    // A stunt performed from the tracker, as the intake does with one that arrives with points.
    CStunt& Performed(CStunt stunt)
    {
        Tracker().m_Stunts.Add(stunt);
        // The list's own element is performed, because the tests look at the tracker's stunts
        // afterwards. The returned reference points into that list, and the tests read it before
        // they add another stunt.
        CStunt& stored = *Tracker().m_Stunts.GetLast();
        stored.Perform();
        return stored;
    }
    CGameRound& Round()
    {
        // Made on the heap because the scene's list takes it over. The scene needs it both in the
        // list and as the current round.
        auto* pRound = new CGameRound();
        scene->m_Rounds.Add(pRound);
        scene->m_pCurrentRound = pRound;
        return *pRound;
    }
    // The game's icons are only handed on: handles without a picture will do; the manager owns them.
    void GiveIcons()
    {
        // The slots are indexed by stunt type, so a split's icon is expected to be
        // icons[SCORE_SPLIT]. The copy in the fixture is kept for comparing pointers and must not
        // be deleted.
        manager->m_aFloatingStuntIcons.Resize(19);
        for (int i = 0; i < 19; ++i)
        {
            icons[i] = new CTextureHandle("Icon", nullptr, CTextureHandle::kLoadNever);
            manager->m_aFloatingStuntIcons[i] = icons[i];
        }
    }
    CTextureHandle* icons[19] = {};
};

TEST_F(PerformTest, EveryStuntButClearScreenAddsAFlat2500InEveryMode)
{
    for (int nMode : {GAME_MODE_FREESTYLE, GAME_MODE_COMBO_RUSH})
    {
        for (int nType : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16})
        {
            scene->m_nGameMode = nMode;
            // A new tracker for each pass makes the stunt below the first in its list, which is
            // why index 0 is read, and carries no combo over from the previous type.
            delete scene->m_pStuntTracker;
            scene->m_pStuntTracker = new CScoreCombo();
            // A combo of 3 and the stunt's own 12345 points are set to show that neither changes
            // the award: 100 + 2500 = 2600 each time.
            Tracker().m_nComboCount = 3;
            scene->m_nScore = 100;
            CStunt stunt = Event(nType, D3DXVECTOR2(10.0f, 10.0f));
            stunt.m_nPoints = 12345;
            Performed(stunt);
            EXPECT_EQ(2600, scene->m_nScore) << "type " << nType << " mode " << nMode;
            // The stunt notes the score as it was before its own award, hence 100 and not 2600.
            EXPECT_EQ(100, Tracker().m_Stunts[0].m_nScoreAtPerform);
        }
    }
    ASSERT_FALSE(digits.m_Digits.empty());
    EXPECT_EQ("2,500", digits.m_Digits.back().text);
    // The number appears 30 above the stunt, 10 + 30 = 40, at depth 20.
    EXPECT_EQ(D3DXVECTOR3(10.0f, 40.0f, 20.0f), digits.m_Digits.back().vPos);
    // Taken after twenty stunts, so the check below is that Clear Screen leaves the count where it
    // was, whatever that is.
    const int nPerformed = scene->m_nStuntsPerformed;
    scene->m_nScore = 0;
    Performed(Event(SCORE_CLEAR_SCREEN, D3DXVECTOR2(10.0f, 10.0f)));
    EXPECT_EQ(0, scene->m_nScore);
    EXPECT_EQ(nPerformed, scene->m_nStuntsPerformed) << "Clear Screen counts no stunt";
    // A single cheer and a single sound 109 in the whole test, although twenty other stunts came
    // before.
    EXPECT_EQ(1, manager->crowd.m_nCheers);
    EXPECT_EQ(1, sounds.CountOf(109));
}

TEST_F(PerformTest, AStuntStepsTheComboByItsBasePointsAndTheSpecialStuntDoesNot)
{
    Performed(Event(SCORE_SLIDE, D3DXVECTOR2(1.0f, 1.0f)));
    EXPECT_EQ(1, Tracker().m_nComboCount);
    EXPECT_EQ(1, Tracker().m_bComboActive);
    Performed(Event(SCORE_SPECIAL_STUNT, D3DXVECTOR2(1.0f, 1.0f)));
    // Still 1 after the special stunt, though both stunts play sound 47.
    EXPECT_EQ(1, Tracker().m_nComboCount);
    EXPECT_EQ((std::vector<int>{47, 47}), sounds.PlayedIds());
}

TEST_F(PerformTest, EveryGroupThatDidTheStuntIsCreditedOnce)
{
    CPowderBall* pA = Body(D3DXVECTOR2(0.0f, 0.0f));
    CPowderBall* pB = Body(D3DXVECTOR2(10.0f, 0.0f));
    CPowderBall* pSameGroup = NewPowder();
    // Sharing both the home group and the current group with pA makes three actors but two groups.
    pSameGroup->m_pHomeGroup = pA->m_pHomeGroup;
    pSameGroup->m_pGroup = pA->m_pGroup;
    CStunt slide = Event(SCORE_SLIDE, D3DXVECTOR2(1.0f, 1.0f));
    for (CPowderBall* pActor : {pA, pSameGroup, pB})
        slide.AddActor(pActor);
    // The stunt is passed by value, so this performs five separate stunts with the same three
    // actors.
    for (int i = 0; i < 5; ++i)
        Performed(slide);
    for (CPowderBall* pActor : {pA, pB})
    {
        const CPowderGroup& group = *pActor->m_pHomeGroup;
        // Five and not ten for pA's group, though two of its balls are actors in each slide.
        EXPECT_EQ(5, group.m_nStuntCount);
        EXPECT_EQ(5, group.m_nSlideCount);
        EXPECT_EQ(1, group.m_abStuntFlags[SCORE_SLIDE]);
    }
    EXPECT_EQ((std::vector<int>{19, 19}), manager->user.m_Achievements) << "five slides, for each group";
}

TEST_F(PerformTest, TheTwoHundredthAirStrikeAwardsItsAchievementOnce)
{
    CScopedFrontEndState playing;
    // Starting at 198, the three stunts bring the total to 199, 200 and 201. The second awards
    // achievement 6, and the third shows that being past 200 does not award it again.
    manager->user.m_StuntTotals[SCORE_AIR_STRIKE] = 198;
    for (int i = 0; i < 3; ++i)
        Performed(Event(SCORE_AIR_STRIKE, D3DXVECTOR2(1.0f, 1.0f)));
    EXPECT_EQ((std::vector<int>{6}), manager->user.m_Achievements);
    EXPECT_EQ(3, manager->user.m_nStuntTotal);
    EXPECT_EQ(3, manager->user.m_nMilestoneChecks);
}

TEST_F(PerformTest, AStuntIsOfferedToTheRoundTargetsAndASlideOnceMoreToTheNearestSlideTarget)
{
    CGameRound& round = Round();
    CRoundTarget slide;
    slide.SetType(6);
    slide.m_nCount = 1;
    slide.m_nProgress = 1;
    // The slide below lands at (900, 900), far outside this radius. The radius is compared
    // afterwards, so a widening that stayed in place would show.
    slide.m_fRadius = 10.0f;
    round.m_Targets.Add(slide);
    CRoundTarget stunts;
    stunts.SetType(2);
    // With a count of 2, one stunt moves the target to 1 without completing it.
    stunts.m_nCount = 2;
    round.m_Targets.Add(stunts);
    Performed(Event(SCORE_SLIDE, D3DXVECTOR2(900.0f, 900.0f)));
    EXPECT_EQ(1, round.m_Targets[1].m_nProgress);
    EXPECT_EQ(10.0f, round.m_Targets[0].m_fRadius) << "the reach is restored after the second offer";
    EXPECT_EQ(1, round.m_nStuntCount);
}

TEST_F(PerformTest, IconsFloatBelowTheStepLinePhaseAndSplitIconsAboveIt)
{
    GiveIcons();
    Performed(Event(SCORE_SLIDE, D3DXVECTOR2(100.0f, 200.0f)));
    CStunt split = Event(SCORE_SPLIT, D3DXVECTOR2(300.0f, 200.0f));
    // Not of unit length on purpose: the sprite's rotation axis is expected as (0, 1), so the
    // direction is normalised on the way.
    split.m_vDirection = D3DXVECTOR2(0.0f, 2.0f);
    Performed(split);
    ASSERT_EQ(2, sprites.Count());
    // The line depth is -3 for the first stunt and -6 for the second. An ordinary icon sits 25
    // below its line, at -28, and the split's icon 25 above, at 19.
    EXPECT_EQ(D3DXVECTOR3(100.0f, 200.0f, -3.0f - 25.0f), sprites.At(0).vPos);
    EXPECT_EQ(D3DXVECTOR3(300.0f, 200.0f, -6.0f + 25.0f), sprites.At(1).vPos);
    const TStuntSprite& made = sprites.At(1).made;
    EXPECT_EQ(9, made.nKind);
    EXPECT_EQ(3.0f, made.fLife);
    EXPECT_EQ(1.0f, made.fFadeTimeAfter);
    EXPECT_EQ(D3DXVECTOR2(0.0f, 1.0f), made.vRotationAxis);
    EXPECT_EQ(icons[SCORE_SPLIT], made.pTexture);
}

TEST_F(PerformTest, PopScoredStuntsShowAtLeast100FromTheirFirstPops)
{
    CStunt rain = Event(SCORE_RAINY_DAY, D3DXVECTOR2(0.0f, 30.0f));
    rain.m_vAnchor = D3DXVECTOR2(0.0f, 0.0f);
    // The stunt is 30 straight above its anchor. That is less than 100, so it is shown at 100
    // along the same direction.
    EXPECT_EQ(D3DXVECTOR2(0.0f, 100.0f), Performed(rain).m_vDisplayPosition);
    CStunt nudge = Event(SCORE_HELPFUL_NUDGE, D3DXVECTOR2(400.0f, 0.0f));
    nudge.m_vAnchor = D3DXVECTOR2(0.0f, 0.0f);
    // Shown halfway between anchor and stunt, x = 400 / 2 = 200, and 100 up.
    EXPECT_EQ(D3DXVECTOR2(200.0f, 100.0f), Performed(nudge).m_vDisplayPosition);
    CStunt atAnchor = Event(SCORE_MAGNET, D3DXVECTOR2(7.0f, 7.0f));
    // With no distance between stunt and anchor there is no direction to move along, so the
    // position must come back unchanged.
    atAnchor.m_vAnchor = atAnchor.m_vPosition;
    EXPECT_EQ(D3DXVECTOR2(7.0f, 7.0f), Performed(atAnchor).m_vDisplayPosition);
    // A Sniper without a trail stays where it is; with one it leans 50 towards the trail's end.
    CPowderBall* pSniper = Body(D3DXVECTOR2(0.0f, 0.0f));
    // Emptied first, so that the same sniper stunt can be performed without a trail and then with
    // one.
    pSniper->m_pGroup->m_Trail.Resize(0);
    CStunt sniper = Event(SCORE_SNIPER, D3DXVECTOR2(100.0f, 0.0f));
    sniper.AddActor(pSniper);
    EXPECT_EQ(D3DXVECTOR2(100.0f, 0.0f), Performed(sniper).m_vDisplayPosition);
    pSniper->m_pGroup->m_Trail.Add(D3DXVECTOR2(100.0f, 500.0f));
    // The trail's end is 500 straight above the stunt, so the lean of 50 goes into y alone.
    EXPECT_EQ(D3DXVECTOR2(100.0f, 50.0f), Performed(sniper).m_vDisplayPosition);
}

TEST_F(PerformTest, ClipMarkersShowForTheStuntCountAndTheComboMultiplier)
{
    auto* pClip = new CScriptedVideo("Stunts_2.zvd", 1.0f);
    manager->m_pClipVideoPlayer = new CScriptedVideo("Combo_X3.zvd", 1.0f);
    manager->m_aStuntCountVideos.Resize(3);
    // The videos are looked up by stunt count, and just slot 2 is filled: the first stunt finds
    // nothing to show and the second finds this clip.
    manager->m_aStuntCountVideos[2] = pClip;
    auto* pScreens = new CRecordingBackScreens();
    scene->m_pBackScreens = pScreens;
    scene->m_fLevelScale = 1.1f;
    Performed(Event(SCORE_SLIDE, D3DXVECTOR2(1500.0f, 300.0f)));
    EXPECT_EQ(0, sounds.CountOf(107)) << "no clip for one stunt";
    Performed(Event(SCORE_SLIDE, D3DXVECTOR2(1500.0f, 300.0f)));
    EXPECT_EQ(1, sounds.CountOf(107));
    // No icons were given in this test, so the marker is the one sprite recorded.
    ASSERT_EQ(1, sprites.Count());
    const TStuntSprite& marker = sprites.At(0).made;
    EXPECT_EQ(2, marker.nKind);
    EXPECT_EQ(STUNT_SPRITE_CLIP, marker.nSource);
    EXPECT_FLOAT_EQ(0.3f, marker.fSize);
    // From the middle (960, 540) out towards (1500, 300): back 100 along x, up 100.
    const float fOutX = 540.0f / std::sqrt(540.0f * 540.0f + 240.0f * 240.0f);
    // The offset from the middle is (540, -240), about 590.9 long, so fOutX is about 0.914 and the
    // marker lands near x = 1408.6. Its y is 300 + 100 = 400.
    EXPECT_NEAR(1500.0f - 100.0f * fOutX, marker.vPos.x, 1e-3f);
    EXPECT_EQ(400.0f, marker.vPos.y);
    ASSERT_EQ(1u, pScreens->m_Flashes.size());
    EXPECT_FLOAT_EQ(2.0f, pScreens->m_Flashes[0].first) << "a two-second flash";
    EXPECT_FLOAT_EQ(0.2f, pScreens->m_Flashes[0].second);
}

// One case of the pinning rule: the level's training type, the stunt performed, the index of the
// current round with 0 for the first, and whether the icon must be pinned. pszRule labels the
// trace of a failing row.
struct TPinRow
{
    const char* pszRule;
    int nTrainingType;
    int nStuntType;
    int nRound;
    bool bPinned;
};

// Pinning satisfies the round's stunt-lesson enforcers; the one of kind 6 stands for them here.
TEST_F(PerformTest, TrainingPinsTheIconOfTheStuntItTeaches)
{
    GiveIcons();
    // Slide training appears twice with different rounds, because it pins in round 0 and not in
    // round 1. Split training is tried in round 1 to show that it has no such limit.
    const TPinRow rows[] = {
        {"slide training, first slide", 3, SCORE_SLIDE, 0, true},
        {"slide training, a later round", 3, SCORE_SLIDE, 1, false},
        {"another training", 5, SCORE_SLIDE, 0, false},
        {"rainy day training", 5, SCORE_RAINY_DAY, 0, true},
        {"sniper training", 6, SCORE_SNIPER, 0, true},
        {"split training, any round", 10, SCORE_SPLIT, 1, true},
        {"air strike training", 9, SCORE_AIR_STRIKE, 0, true},
        {"ballistic training, a later round", 11, SCORE_BALLISTIC, 1, false},
    };
    CGameLevelData level;
    scene->m_pLevelData = &level;
    scene->m_nGameMode = GAME_MODE_TRAINING;
    auto* pEnforcer = new CTutorialEnforcer();
    pEnforcer->m_nEnforceKind = 6;
    Round().m_TutorialElements.Add(pEnforcer);
    for (const TPinRow& row : rows)
    {
        SCOPED_TRACE(row.pszRule);
        level.m_nTrainingType = row.nTrainingType;
        scene->m_nCurrentRound = row.nRound;
        // The performed count and the trigger go back to zero, so each row acts as the first stunt
        // of its training and a pin from the row before cannot pass for this one.
        scene->m_nStuntsPerformed = 0;
        pEnforcer->m_bTriggered = 0;
        const CStunt& stunt = Performed(Event(row.nStuntType, D3DXVECTOR2(500.0f, 500.0f)));
        EXPECT_EQ(row.bPinned ? 1 : 0, pEnforcer->m_bTriggered);
        // The Air Strike icon stands 150 above the stunt's display position; the other stunts'
        // icons share its y.
        const float fRaise = row.nStuntType == SCORE_AIR_STRIKE ? 150.0f : 0.0f;
        EXPECT_EQ(stunt.m_vDisplayPosition.y + fRaise, sprites.At(sprites.Count() - 1).vPos.y);
        if (row.nStuntType == SCORE_SPLIT)
        {
            const auto* pSplit = static_cast<const CSplitDisplayer*>(Tracker().m_Displayers[0]);
            // An age equal to the fade-in time means that the fade-in is already over.
            EXPECT_EQ(pSplit->m_fFadeIn, pSplit->m_fAge) << "shown at full strength at once";
        }
    }
    // The level description is a local of this test, while the scene lives on into TearDown.
    scene->m_pLevelData = nullptr;
}

TEST_F(PerformTest, APinnedIconComesToTheFrontWithAHighlightThePopupHolds)
{
    GiveIcons();
    CTempSprite* pPopup = sprites.Stand();
    GetBillboardManager()->m_pPopupSprite = pPopup;
    CStunt stunt = Event(SCORE_SLIDE, D3DXVECTOR2(1.0f, 1.0f));
    stunt.PinIconToTutorialPopup(nullptr, 3);
    // The one sprite counted is the popup itself. A null icon makes no highlight.
    EXPECT_EQ(1, sprites.Count()) << "no icon, nothing to pin";
    TStuntSprite iconMade;
    iconMade.vPos = D3DXVECTOR3(300.0f, 400.0f, -28.0f);
    CTempSprite* pIcon = sprites.CreateSprite(iconMade);
    // A flag set beforehand shows that pinning replaces the icon's flags: 0x2 is gone afterwards
    // and 0x400 is left.
    sprites.Of(pIcon).dwFlags = 0x2u;
    stunt.PinIconToTutorialPopup(pIcon, 3);
    const auto& icon = sprites.Of(pIcon);
    // The second argument is the icon's new depth. The highlight takes the icon's x and y and a
    // depth 2 greater, 3 + 2 = 5.
    EXPECT_EQ(3.0f, icon.vPos.z);
    EXPECT_EQ(0x400u, icon.dwFlags);
    EXPECT_EQ(0.005f, icon.fFadeIn);
    ASSERT_EQ(3, sprites.Count());
    const auto& highlight = sprites.At(2);
    EXPECT_EQ(STUNT_SPRITE_HIGHLIGHT, highlight.made.nSource);
    EXPECT_EQ(D3DXVECTOR3(300.0f, 400.0f, 5.0f), highlight.vPos);
    EXPECT_EQ(0xC43u, highlight.dwFlags);
    EXPECT_EQ(pIcon, highlight.pFollowed);
    // The recorder's records double as sprite pointers, so the cast compares addresses and nothing
    // is read through it.
    EXPECT_EQ(reinterpret_cast<const CTempSprite*>(&highlight), sprites.Of(pPopup).pAttached);
}

} // namespace
