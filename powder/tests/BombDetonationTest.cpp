/*
 * Drives chains of bombs from joining a pending record to the moment their pops are scheduled.
 * Bombs enter through AddBallToBombDetonationGroups, which picks or starts a record;
 * RunDetonationsAfter then moves the scene clock and lets every record whose wait is over detonate
 * and leave the list. The results are read from the bombs' pop fields, the scene's score and tier
 * counts, and the recording neighbours. Tests that predict random values copy the generator first
 * and replay its draws in the same order, so a draw added, dropped or moved in Detonate makes them
 * fail.
 */
#include "BombFixture.h"

#include "powder/Scene/GameMode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// --- Chains and their tiers

struct TTierCase
{
    int nBombs;
    int nMode;
    // -1: no tier.
    int nTier;
    const char* pszVideo;
    int nSound;
    int nScore;
    // The scores expected at the crowd, in order; an empty list means that the crowd is not told
    // at all.
    std::vector<float> crowd;
};

// The rows sit on both sides of the limits: 4 bombs leave the crowd silent and 5 do not, 7 have no
// tier and 8 have tier 0, 14 are still tier 0 and 15 are tier 1. The last two rows show that in
// that mode even 31 bombs get no tier and only the 200 crowd score.
const TTierCase kTierCases[] = {
    {4, GAME_MODE_FREESTYLE, -1, "", 0, 0, {}},
    {5, GAME_MODE_FREESTYLE, -1, "", 0, 0, {200.0f}},
    {7, GAME_MODE_FREESTYLE, -1, "", 0, 0, {200.0f}},
    {8, GAME_MODE_FREESTYLE, 0, "Combos/Big", 70, 10000, {500.0f}},
    {14, GAME_MODE_COMBO_RUSH, 0, "Combos/Big", 70, 10000, {500.0f}},
    {15, GAME_MODE_FREESTYLE, 1, "Combos/Giant", 71, 50000, {1000.0f}},
    {23, GAME_MODE_FREESTYLE, 2, "Combos/Huge", 72, 100000, {2000.0f}},
    {31, GAME_MODE_FREESTYLE, 3, "Combos/Mammoth", 73, 250000, {6000.0f}},
    {8, GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, -1, "", 0, 0, {200.0f}},
    {31, GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, -1, "", 0, 0, {200.0f}},
};

class BombChainTest : public BombTest, public ::testing::WithParamInterface<TTierCase>
{
};

TEST_P(BombChainTest, BombsLostTogetherDetonateAsOneChainOfTheirTier)
{
    const TTierCase& c = GetParam();
    // Set before the bombs are lost, because the mode already decides at joining whether sound 68
    // plays.
    scene->m_nGameMode = c.nMode;
    CPowderGroup* pGroup = NewGroup(JELLY_BOMB);
    // One sprite of kind 5 is already showing, so that the test can see a tiered chain remove it
    // before adding its own.
    sprites->m_Kinds = {5};
    LoseTogether(c.nBombs, pGroup);
    ASSERT_EQ(1, Pending().GetSize());
    EXPECT_EQ(c.nMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ ? 0 : c.nBombs, sounds.CountOf(68));

    // Longer than the longest wait tested below, that of a lone bomb at under half a second, so
    // one update is enough for every row.
    RunDetonationsAfter(0.6f);
    EXPECT_TRUE(Pending().IsEmpty());
    // Comparing whole lists also catches a crowd that is told twice.
    EXPECT_EQ(c.crowd, manager->crowd.m_Scores);
    EXPECT_EQ(c.nScore, scene->m_nScore);
    for (int nSound : {70, 71, 72, 73})
        EXPECT_EQ(nSound == c.nSound ? 1 : 0, sounds.CountOf(nSound)) << nSound;
    // Tier 3 alone raises the profile's count and cues the intro.
    const bool bMammoth = c.nTier == 3;
    EXPECT_EQ(bMammoth ? 1 : 0, manager->user.m_nMammothCount);
    EXPECT_EQ(bMammoth ? std::vector<int>{35} : std::vector<int>{}, intro->m_Cues);
    // Without a tier nothing may reach the video, the trophies or the tier counts. The return is
    // needed because the checks below index the tier arrays and the first video sprite.
    if (c.nTier < 0)
    {
        EXPECT_TRUE(manager->comboVideo.m_Videos.empty());
        EXPECT_TRUE(manager->comboVideo.m_Sprites.empty());
        EXPECT_TRUE(manager->trophies.m_Explosions.empty());
        EXPECT_TRUE(sprites->m_Killed.empty());
        for (int nCount : scene->m_anChainTiers)
            EXPECT_EQ(0, nCount);
        return;
    }
    EXPECT_EQ(std::vector<std::string>{c.pszVideo}, manager->comboVideo.m_Videos);
    EXPECT_EQ(std::vector<int>{c.nTier}, manager->trophies.m_Explosions);
    EXPECT_EQ(std::vector<int>{5}, sprites->m_Killed) << "the previous combo video goes first";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i == c.nTier ? 1 : 0, scene->m_anChainTiers[i]);
    ASSERT_EQ(1u, manager->comboVideo.m_Sprites.size());
    const TComboVideoSprite& sprite = manager->comboVideo.m_Sprites[0];
    EXPECT_EQ(5, sprite.nKind);
    EXPECT_EQ(1, sprite.nVideoFlag);
    EXPECT_EQ(0.0f, sprite.fRise);
    EXPECT_FLOAT_EQ(bMammoth ? 2.5f : 2.0f, sprite.fLife);
    EXPECT_FLOAT_EQ((scene->m_fLevelScale - 0.1f) * (bMammoth ? 0.5f : 0.4f), sprite.fSize);
    EXPECT_FLOAT_EQ(0.5f, sprite.fFadeTime);
    EXPECT_FLOAT_EQ(40.0f, sprite.vPos.z);
    // LoseTogether places bomb i at x = 10 * i, so the middle of the chain is 5 * (n - 1): 8 bombs
    // span 0 to 70 and the video stands at 35.
    EXPECT_FLOAT_EQ(5.0f * static_cast<float>(c.nBombs - 1), sprite.vPos.x) << "over the middle bomb";
}

INSTANTIATE_TEST_SUITE_P(Tiers, BombChainTest, ::testing::ValuesIn(kTierCases),
                         [](const ::testing::TestParamInfo<TTierCase>& tier) {
                             // The mode is part of the name because 8 and 31 bombs each occur in
                             // two modes, and gtest needs unique names.
                             return std::to_string(tier.param.nBombs) + "BombsInMode" +
                                    std::to_string(tier.param.nMode);
                         });

TEST_F(BombTest, TheComboVideoFloatsTowardsTheMiddleOfThePlayRange)
{
    // The middle of this range is 500 and the video goes half way there from the bombs: 800 gives
    // 650 and 200 gives 350.
    scene->m_fBottom = 0.0f;
    scene->m_fTop = 1000.0f;
    for (const float y : {800.0f, 200.0f})
    {
        // This record never enters the pending list, so the test detonates and deletes it itself.
        // Its bombs still belong to the fixture.
        auto* pRecord = new CBombDetonationGroup();
        // Eight bombs are the smallest chain that shows a combo video.
        for (int i = 0; i < 8; ++i)
            pRecord->m_Bombs.Add(Bomb(D3DXVECTOR2(0.0f, y)));
        pRecord->Detonate();
        delete pRecord;
    }
    ASSERT_EQ(2u, manager->comboVideo.m_Sprites.size());
    EXPECT_FLOAT_EQ(650.0f, manager->comboVideo.m_Sprites[0].vPos.y);
    EXPECT_FLOAT_EQ(350.0f, manager->comboVideo.m_Sprites[1].vPos.y);
}

TEST_F(BombTest, ChainsPlayWithoutAnyOfTheirNeighbours)
{
    manager->m_pCrowd = nullptr;
    manager->m_pComboVideo = nullptr;
    manager->m_pUserInformation = nullptr;
    manager->m_pTrophyList = nullptr;
    // The list is detached from the scene before it is deleted. Both pointers are null at
    // TearDown, which then deletes a null pointer, and that does nothing.
    scene->m_pSprites = nullptr;
    delete sprites;
    sprites = nullptr;
    LoseTogether(31);
    RunDetonationsAfter(0.6f);
    // Score, tier count and sound depend on none of the removed neighbours, so a chain of 31 still
    // earns its full 250000.
    EXPECT_EQ(250000, scene->m_nScore);
    EXPECT_EQ(1, scene->m_anChainTiers[3]);
    EXPECT_EQ(1, sounds.CountOf(73));
}

// --- Joining and waiting

TEST_F(BombTest, TheChainSoundRisesWithEveryBombThatJoins)
{
    LoseTogether(6);
    const auto& played = sounds.Played();
    ASSERT_EQ(6u, played.size());
    for (int i = 0; i < 6; ++i)
    {
        // The bomb that joins counts itself, so the pitch of the first lies from 0.825 up to 1.225
        // and that of the sixth from 0.95 up to 1.35. The 0.4 is the width of the random part.
        const float fLowest = 0.8f + 0.025f * static_cast<float>(i + 1);
        EXPECT_EQ(68, played[i].nSoundId);
        EXPECT_EQ(1.0f, played[i].fVolume);
        EXPECT_GE(played[i].fPitch, fLowest);
        EXPECT_LT(played[i].fPitch, fLowest + 0.4f);
    }
}

TEST_F(BombTest, BombsLostApartKeepJoiningTheRecordWhileItWaits)
{
    CPowderGroup* pGroup = NewGroup(JELLY_BOMB);
    std::vector<CPowderBall*> lost;
    for (int i = 0; i < 12; ++i)
    {
        lost.push_back(Bomb(D3DXVECTOR2(30.0f * static_cast<float>(i), 0.0f), pGroup));
        AddBallToBombDetonationGroups(Pending(), lost.back());
        // Shorter than the shortest wait of 0.3 s. The record survives all twelve steps, 2.4 s in
        // total, only because each new bomb restarts its wait.
        RunDetonationsAfter(0.2f);
        ASSERT_EQ(1, Pending().GetSize()) << "bomb " << i;
    }
    EXPECT_EQ(12, Pending()[0]->m_Bombs.GetSize());
    // Twelve bombs wait the shortest time, 0.3 s after the last one joined.
    RunDetonationsAfter(0.09f);
    EXPECT_EQ(1, Pending().GetSize());
    // The loop ended 0.2 s after the last bomb joined, so the checks fall at 0.29 s, still
    // waiting, and at 0.31 s, detonated.
    RunDetonationsAfter(0.02f);
    EXPECT_TRUE(Pending().IsEmpty());
    // The limit rules out both FLT_MAX, the pop time of a bomb not yet scheduled, and the 1000000
    // of a lit bomb that awaits its chain.
    for (CPowderBall* pBomb : lost)
        EXPECT_LT(pBomb->m_fPopTime, 1e6f);
}

TEST_F(BombTest, TenBombsLitTogetherDetonateThreeTenthsAfterTheLast)
{
    // A start other than zero shows that the record stores the scene time and not just a cleared
    // field.
    scene->m_fSceneTime = 10.0f;
    const std::vector<CPowderBall*> lost = LoseTogether(10, NewGroup(JELLY_BOMB));
    ASSERT_EQ(1, Pending().GetSize());
    EXPECT_EQ(10.0f, Pending()[0]->m_fStartTime);
    RunDetonationsAfter(0.29f);
    ASSERT_EQ(1, Pending().GetSize());
    // Joining a record leaves the pop time alone; the detonation is what sets it.
    EXPECT_EQ(FLT_MAX, lost[0]->m_fPopTime);
    RunDetonationsAfter(0.02f);
    EXPECT_TRUE(Pending().IsEmpty());
    // In the sequential style later bombs get later times, so only the first one has an exact time
    // to compare.
    for (CPowderBall* pBomb : lost)
        EXPECT_GE(pBomb->m_fPopTime, scene->m_fSceneTime);
    EXPECT_EQ(scene->m_fSceneTime, lost[0]->m_fPopTime) << "the first bomb pops at once";
}

TEST_F(BombTest, ALoneBombWaitsLongest)
{
    LoseTogether(1);
    // The limit lies between 0.47 and 0.49 s, against 0.3 s for ten bombs.
    RunDetonationsAfter(0.47f);
    EXPECT_EQ(1, Pending().GetSize());
    RunDetonationsAfter(0.02f);
    EXPECT_TRUE(Pending().IsEmpty());
}

TEST_F(BombTest, ABombJoinsItsGroupsRecordElseTheNearestHoweverFar)
{
    CPowderGroup* a = NewGroup(JELLY_BOMB);
    CPowderGroup* b = NewGroup(JELLY_BOMB);
    CPowderGroup* c = NewGroup(JELLY_BOMB);
    AddBallToBombDetonationGroups(Pending(), Bomb(D3DXVECTOR2(0.0f, 0.0f), a));
    // A new group's bomb with a record pending: no record of its own, whatever the distance.
    AddBallToBombDetonationGroups(Pending(), Bomb(D3DXVECTOR2(1e5f, 0.0f), b));
    ASSERT_EQ(1, Pending().GetSize());

    // Two records far apart (one left with b's bomb only): a third group joins the nearer one.
    auto* pFar = new CBombDetonationGroup();
    // Tagged by hand, so that this record counts as b's although b's first bomb went into the
    // other one.
    pFar->m_pGroupTag = b;
    pFar->m_Bombs.Add(Bomb(D3DXVECTOR2(5000.0f, 0.0f), b));
    // From here the list holds the record, and the fixture's TearDown clears it with the rest.
    Pending().Add(pFar);
    // The new bomb is 1000 from pFar's bomb and at least 4000 from those of the first record, at 0
    // and 100000.
    AddBallToBombDetonationGroups(Pending(), Bomb(D3DXVECTOR2(4000.0f, 0.0f), c));
    EXPECT_EQ(2, pFar->m_Bombs.GetSize());
    // Its group's record wins over a nearer one.
    CPowderBall* pOfA = Bomb(D3DXVECTOR2(4900.0f, 0.0f), a);
    // The bomb lies between pFar's two, at 4000 and 5000, yet goes to the first record because the
    // group is compared before the distance.
    AddBallToBombDetonationGroups(Pending(), pOfA);
    EXPECT_EQ(pOfA, *Pending()[0]->m_Bombs.GetLast());
}

TEST_F(BombTest, OfEqualDistancesTheFirstRecordWins)
{
    for (const float x : {-100.0f, 100.0f})
    {
        auto* pRecord = new CBombDetonationGroup();
        pRecord->m_Bombs.Add(Bomb(D3DXVECTOR2(x, 0.0f)));
        // Each record gets a group of its own, so the newcomer's group matches neither and
        // distance has to decide.
        pRecord->m_pGroupTag = NewGroup(JELLY_BOMB);
        Pending().Add(pRecord);
    }
    // Both records are about 112 away, the root of 100 squared plus 50 squared. Only a strictly
    // nearer record may replace the first one found.
    AddBallToBombDetonationGroups(Pending(), Bomb(D3DXVECTOR2(0.0f, 50.0f), NewGroup(JELLY_BOMB)));
    EXPECT_EQ(2, Pending()[0]->m_Bombs.GetSize());
    EXPECT_EQ(1, Pending()[1]->m_Bombs.GetSize());
}

// --- Game mode 40

TEST_F(BombTest, InMode40BombsJoinSilentlyAndAllPopTogether)
{
    scene->m_nGameMode = GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    const std::vector<CPowderBall*> lost = LoseTogether(9);
    EXPECT_EQ(0, sounds.CountOf(68));
    RunDetonationsAfter(0.5f);
    ASSERT_TRUE(Pending().IsEmpty());
    for (CPowderBall* pBomb : lost)
        EXPECT_EQ(scene->m_fSceneTime, pBomb->m_fPopTime);
    // The ninth and last bomb is left out because it gets a pop of its own, checked below.
    for (int i = 0; i < 8; ++i)
    {
        // The bombs were lost at y = 100, so a zero here shows that the pop position does not come
        // from where the bomb lay.
        EXPECT_EQ(0.0f, lost[i]->m_vPopPos.x);
        EXPECT_EQ(0.0f, lost[i]->m_vPopPos.y);
        EXPECT_EQ(i < 4 ? 1 : 0, lost[i]->m_nPopSound) << "only the first four pops sound";
        EXPECT_EQ(1.0f, lost[i]->m_fPopSize);
    }
    EXPECT_EQ(2, lost[8]->m_nPopSound) << "the big last pop";
    EXPECT_FLOAT_EQ(2.5f, lost[8]->m_fPopSize);
    EXPECT_FLOAT_EQ(1.3f, lost[8]->m_fPopScale);
}

// --- The pops a detonation schedules

TEST_F(BombTest, ALoneBombPopsAtTheDefaultPointBigInEitherStyle)
{
    // The sequential style comes up in about three runs of ten, so thirty runs are enough to
    // expect both.
    bool abStyleSeen[2] = {false, false};
    for (int nRun = 0; nRun < 30; ++nRun)
    {
        CPowderBall* pBomb = Bomb(D3DXVECTOR2(300.0f, 400.0f));
        CBombDetonationGroup record;
        record.m_Bombs.Add(pBomb);
        // The copy has to be taken before Detonate, which moves the real generator on.
        CMultiplyWithCarry mirror = MirrorOfCountedGenerator();
        abStyleSeen[NextUnit(mirror) > 0.3f ? 1 : 0] = true;
        record.Detonate();
        EXPECT_EQ(scene->m_fSceneTime, pBomb->m_fPopTime);
        EXPECT_EQ(0.0f, pBomb->m_vPopPos.x);
        EXPECT_EQ(0.0f, pBomb->m_vPopPos.y);
        EXPECT_EQ(-1, pBomb->m_nPopShape);
        EXPECT_FLOAT_EQ(1.5f, pBomb->m_fPopSize);
        EXPECT_FLOAT_EQ(1.1f, pBomb->m_fPopScale);
        EXPECT_EQ(1, pBomb->m_nPopSound);
    }
    EXPECT_TRUE(abStyleSeen[0] && abStyleSeen[1]) << "both the sequential and the together style ran";
}

// The draws of one detonation, in the order they are taken.
struct TExpectedDetonation
{
    // All pops share one time when set; otherwise they follow each other along an arc.
    bool bTogether;
    bool bRandomShapes;
    bool bRandomDelays;
    float fRadius;
    // In radians, the whole angle from the first bomb to the last.
    float fArc;
    // Seconds between two sequential pops when the delays are not random; zero in the together
    // style.
    float fStep;
    // Plus or minus one, the direction in which the arc is run through.
    float fSign;
};

TEST_F(BombTest, DetonateTakesItsCountedDrawsInTheOrderOfTheRules)
{
    // Enough bombs to reach the extra pause, which starts with the fourth, and too few for a tier
    // with its combo video.
    constexpr int n = 6;
    constexpr float kPi = 3.1415927f;
    // Without shapes every pop would carry -1 and the shape draws could not be checked.
    manager->m_ConfettiShapes.Resize(10);
    bool abStyleSeen[2] = {false, false};
    for (int nRun = 0; nRun < 12; ++nRun)
    {
        CBombDetonationGroup record;
        for (int i = 0; i < n; ++i)
            record.m_Bombs.Add(Bomb(D3DXVECTOR2(20.0f * static_cast<float>(i), 0.0f)));
        CMultiplyWithCarry mirror = MirrorOfCountedGenerator();
        const RandomSeeds freeBefore = DCR_GetRandomSeeds();
        TExpectedDetonation e;
        e.bTogether = NextUnit(mirror) > 0.3f;
        e.bRandomShapes = NextUnit(mirror) > 0.5f;
        e.bRandomDelays = NextUnit(mirror) > 0.5f;
        e.fRadius = NextUnit(mirror) * 150.0f + 50.0f;
        // For six bombs the draw spans 30 to 150 degrees: 6 * 15 + 30 = 120, on top of a fixed 30.
        e.fArc = (NextUnit(mirror) * (n * 15.0f + 30.0f) + 30.0f) * kPi * (1.0f / 180.0f);
        // The step is drawn in the together style too and then dropped; skipping the draw would
        // shift all later ones.
        const float fStep = NextUnit(mirror) * 0.05f + 0.02f;
        e.fStep = e.bTogether ? 0.0f : fStep;
        e.fSign = NextUnit(mirror) > 0.5f ? 1.0f : -1.0f;
        // This shape serves all the bombs until a pause draws another, and it is drawn even when
        // the shapes turn out to be random.
        int nShape = static_cast<int>(UnitToRangedInteger(NextUnit(mirror), 10));
        abStyleSeen[e.bTogether ? 1 : 0] = true;

        record.Detonate();
        float fDelay = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            const CPowderBall& bomb = *record.m_Bombs[i];
            // Checked before the delay grows, so the first bomb pops at once and the delay drawn
            // here belongs to the next bomb.
            EXPECT_FLOAT_EQ(scene->m_fSceneTime + fDelay, bomb.m_fPopTime) << nRun << ' ' << i;
            if (!e.bTogether)
            {
                fDelay += e.bRandomDelays ? NextUnit(mirror) * 0.1f + 0.02f : e.fStep;
                // The order of the two conditions matters: the first three bombs take no draw
                // here. From the fourth on, one in four adds two steps before the next bomb and
                // changes the shape from this bomb onwards.
                if (i > 2 && NextUnit(mirror) > 0.75f)
                {
                    fDelay += 2.0f * e.fStep;
                    nShape = static_cast<int>(UnitToRangedInteger(NextUnit(mirror), 10));
                }
            }
            const float fScale = NextUnit(mirror) * 0.1f + 0.95f;
            // The last bomb has its own size and place, but its scale draw is still taken above to
            // keep the copy in step.
            if (i == n - 1)
                break;
            EXPECT_FLOAT_EQ(fScale, bomb.m_fPopScale) << nRun << ' ' << i;
            EXPECT_EQ(e.bRandomShapes ? -1 : nShape, bomb.m_nPopShape) << nRun << ' ' << i;
            if (e.bTogether)
                continue;
            // The angles run evenly from minus half the arc to plus half, around the point (50,
            // 0). With radius 100, an arc of 90 degrees and sign +1, bomb 0 stands at -45 degrees,
            // which gives x = 120.7 and y = 70.7.
            const float a = (static_cast<float>(i) / (n - 1) - 0.5f) * e.fSign * e.fArc;
            EXPECT_NEAR(50.0f - e.fRadius * std::sin(a), bomb.m_vPopPos.x, 1e-3f);
            EXPECT_NEAR(e.fRadius * std::cos(a), bomb.m_vPopPos.y, 1e-3f);
            EXPECT_EQ(1, bomb.m_nPopSound) << "every sequential pop sounds";
        }
        // Equal states mean that Detonate took the same number of draws as were replayed here.
        EXPECT_EQ(mirror.GetSeeds(), DCR_GetCountedGenerator().SaveState())
            << "run " << nRun << " took other draws";
        EXPECT_EQ(freeBefore, DCR_GetRandomSeeds()) << "the effects' generator is not drawn";
    }
    EXPECT_TRUE(abStyleSeen[0] && abStyleSeen[1]);
}

// --- Faults

TEST_F(BombTest, ARecordLeftEmptyTakesItsDrawsAndChangesNothing)
{
    CPowderBall* pBomb = Bomb(D3DXVECTOR2(0.0f, 0.0f));
    AddBallToBombDetonationGroups(Pending(), pBomb);
    // Removing the last bomb empties the record but leaves it pending until its wait is over.
    RemoveFromBombDetonationGroups(Pending(), pBomb);
    ASSERT_EQ(1, Pending().GetSize());
    ASSERT_TRUE(Pending()[0]->m_Bombs.IsEmpty());
    // A recognisable value, to show that a failed call leaves the output as it was.
    D3DXVECTOR2 vCentre(7.0f, 7.0f);
    EXPECT_FALSE(Pending()[0]->GetMeanCentre(vCentre)) << "no centre of nothing";
    EXPECT_EQ(7.0f, vCentre.x);

    // A bomb of another group finds no place in the empty record and starts its own.
    AddBallToBombDetonationGroups(Pending(), Bomb(D3DXVECTOR2(5.0f, 5.0f), NewGroup(JELLY_BOMB)));
    ASSERT_EQ(2, Pending().GetSize());
    RemoveFromBombDetonationGroups(Pending(), Pending()[1]->m_Bombs[0]);

    // Copied after the joins, so that only the draws of the two empty records come between the
    // copy and the check.
    CMultiplyWithCarry mirror = MirrorOfCountedGenerator();
    for (int i = 0; i < 2 * 8; ++i)
        mirror.Next32();
    const int nScore = scene->m_nScore;
    const std::uint32_t nDrawsBefore = DCR_GetCountedGenerator().GetDrawCount();
    RunDetonationsAfter(0.51f);
    EXPECT_TRUE(Pending().IsEmpty());
    EXPECT_EQ(mirror.GetSeeds(), DCR_GetCountedGenerator().SaveState())
        << "three style and five layout draws each";
    EXPECT_EQ(nDrawsBefore + 2u * 8u, DCR_GetCountedGenerator().GetDrawCount());
    EXPECT_EQ(nScore, scene->m_nScore);
    EXPECT_TRUE(manager->crowd.m_Scores.empty());
    // The removed bomb is no longer scheduled by the record it once belonged to.
    EXPECT_EQ(FLT_MAX, pBomb->m_fPopTime);
}

TEST_F(BombTest, WithoutConfettiShapesNoPopNamesAShape)
{
    // The whole test rests on the fixture starting with no shapes, so this is checked first.
    ASSERT_TRUE(manager->m_ConfettiShapes.IsEmpty());
    for (int nRun = 0; nRun < 10; ++nRun)
    {
        CBombDetonationGroup record;
        for (int i = 0; i < 12; ++i)
            record.m_Bombs.Add(Bomb(D3DXVECTOR2(0.0f, 0.0f)));
        record.Detonate();
        for (CPowderBall* pBomb : record.m_Bombs)
            EXPECT_EQ(-1, pBomb->m_nPopShape);
    }
}

TEST_F(BombTest, ClearingDeletesEveryPendingRecord)
{
    LoseTogether(3, NewGroup(JELLY_BOMB));
    AddBallToBombDetonationGroups(Pending(), Bomb(D3DXVECTOR2(0.0f, 0.0f), nullptr));
    ClearBombDetonationGroups(Pending());
    EXPECT_TRUE(Pending().IsEmpty());
    // The records are gone but the list itself stays in use, both by this update and by TearDown.
    RunDetonationsAfter(1.0f);
    EXPECT_EQ(0, sounds.CountOf(70));
}

} // namespace
