/*
 * Checks what a powder group throws, plays, scores and leaves behind when it bursts or pops. Each
 * test builds bodies through the LossTest fixture, sets the state under test, calls Burst, Pop,
 * PopConfetti or ProcessLosses, and then reads recorders for particle shots, sounds, shape
 * emissions, camera calls and stunts. ShotsOf(true) counts burst particles and ShotsOf(false)
 * counts confetti. The recorders keep adding up within a test, so the loops over several cases
 * clear those they count from before the next body goes off. The burst table runs as a
 * parameterised test, while the other tables are walked inside a single test.
 */
#include "LossFixture.h"

#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameMode.h"
#include "testkit/AssertCatcher.h"
#include "testkit/game/RecordingOverlays.h"
#include "testkit/game/RecordingParticleRecords.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>

namespace
{

// --- Bursts of the game's 8-ball Drobble: 27 particles for its area, a sixth of them when it explodes

struct TBurstCase
{
    const char* pszName;
    // Passed to Burst as its four arguments, in this order. The third one makes a ring and leaves
    // the group unbroken.
    int anFlags[4];
    std::uint32_t dwGroupFlags;
    bool bControllable;
    int nMode;
    // Expected number of burst particles, which must also show up in both the scene's total and
    // its count for colour 0.
    int nShots;
    std::uint32_t dwParticleFlags;
    int nSound;
    // The pitch has to fall in a half-open range: fPitchFrom is allowed, fPitchTo is not.
    float fPitchFrom;
    float fPitchTo;
};

// Marks a row whose burst must play nothing at all; its pitch range is then not looked at.
constexpr int kNoSound = -1;

// The counts derive from the plain 27. An explosion keeps 27 / 6 = 4 in whole numbers, the special
// flag triples it to 81, and a controllable group doubles it to 54. GROUP_FLAG_OVERRIDE_COLOR
// cancels the doubling, so that row is back at 27, yet it does not stop the tripling. In the
// particle flags an explosion adds bit 0x2, a ring adds 0x8 on top, and the pickup hunt mode sets
// 0x2 even for a plain burst.
const TBurstCase kBurstCases[] = {
    {"Plain", {0, 0, 0, 0}, 0, false, GAME_MODE_FREESTYLE, 27, 0x10000044u, 8, 1.0f, 1.4f},
    {"Shed", {0, 1, 0, 0}, 0, false, GAME_MODE_FREESTYLE, 27, 0x10000044u, 83, 1.0f, 1.4f},
    {"Explode", {1, 0, 0, 0}, 0, false, GAME_MODE_FREESTYLE, 4, 0x10000046u, 8, 0.7f, 1.3f},
    {"ExplodeAlternate", {1, 1, 0, 0}, 0, false, GAME_MODE_FREESTYLE, 4, 0x10000046u, 81, 1.4f, 2.0f},
    {"Ring", {1, 0, 1, 0}, 0, false, GAME_MODE_FREESTYLE, 4, 0x1000004Eu, 8, 0.7f, 1.3f},
    {"FaintExplode", {1, 0, 0, 1}, 0, false, GAME_MODE_FREESTYLE, 0, 0u, kNoSound, 0.0f, 0.0f},
    {"PlainInPickupHunt",
     {0, 0, 0, 0},
     0,
     false,
     GAME_MODE_DIZ_EDUVOR_ORUZIVOZ,
     27,
     0x10000046u,
     8,
     1.0f,
     1.4f},
    {"Special",
     {0, 0, 0, 0},
     GROUP_FLAG_OVERRIDE_COLOR | GROUP_FLAG_SPECIAL_BURST,
     false,
     GAME_MODE_FREESTYLE,
     81,
     0x10000044u,
     8,
     1.0f,
     1.4f},
    {"Controllable", {0, 0, 0, 0}, 0, true, GAME_MODE_FREESTYLE, 54, 0x10000044u, 8, 1.0f, 1.4f},
    {"ControllableButOverrideColoured",
     {0, 0, 0, 0},
     GROUP_FLAG_OVERRIDE_COLOR,
     true,
     GAME_MODE_FREESTYLE,
     27,
     0x10000044u,
     8,
     1.0f,
     1.4f},
};

class BurstCaseTest : public LossTest, public ::testing::WithParamInterface<TBurstCase>
{
};

TEST_P(BurstCaseTest, ParticlesFlagsSoundAndEnd)
{
    const TBurstCase& c = GetParam();
    Scene().m_nGameMode = c.nMode;
    CPowderGroup* pGroup = Drobble(400.0f);
    pGroup->m_dwFlags = c.dwGroupFlags;
    // Membership in this scene list is what makes a group controllable, so the row needs no flag
    // on the group itself.
    if (c.bControllable)
        Scene().m_ControllableGroups.Add(pGroup);

    pGroup->Burst(c.anFlags[0], c.anFlags[1], c.anFlags[2], c.anFlags[3]);
    // Fatal on a wrong count, since the per-particle checks below would say little about the wrong
    // set of shots.
    ASSERT_EQ(c.nShots, ShotsOf(true));
    EXPECT_EQ(c.nShots, Scene().m_nBurstParticles);
    EXPECT_EQ(c.nShots, Scene().m_anBurstParticles[0]);
    const CPowderBall* pPowder = pGroup->m_Powders[0];
    // Starts at the first shot's own life, so the first comparison in the loop holds as an
    // equality; a row without shots skips the loop.
    float fLife = shots.m_Shots.empty() ? 0.0f : shots.m_Shots[0].emitter.m_fLife;
    for (const auto& shot : shots.m_Shots)
    {
        EXPECT_EQ(c.dwParticleFlags, shot.dwFlags);
        EXPECT_EQ(pPowder, shot.emitter.m_pOwner);
        EXPECT_TRUE(std::isfinite(shot.vPos.x) && std::isfinite(shot.vPos.y));
        EXPECT_TRUE(std::isfinite(shot.vVel.x) && std::isfinite(shot.vVel.y));
        EXPECT_EQ(0xFFu, shot.emitter.m_Color >> 24);
        EXPECT_GE(shot.emitter.m_fLife, fLife) << "lives grow over the burst";
        fLife = shot.emitter.m_fLife;
    }
    if (c.nSound == kNoSound)
    {
        EXPECT_TRUE(sounds.Played().empty());
    }
    else
    {
        // Exactly one sound per burst, however many particles it throws; the fatal check also
        // guards the index below.
        ASSERT_EQ(1u, sounds.Played().size());
        const auto& voice = sounds.Played()[0];
        EXPECT_EQ(c.nSound, voice.nSoundId);
        EXPECT_GE(voice.fPitch, c.fPitchFrom);
        EXPECT_LT(voice.fPitch, c.fPitchTo);
    }
    const bool bKeep = c.anFlags[2] != 0;
    EXPECT_EQ(bKeep ? 0 : 1, pGroup->m_bBroken);
    if (!bKeep)
    {
        // Only a group that breaks gets this state duration, so ring rows are left out.
        EXPECT_FLOAT_EQ(0.7f + 0.12f, pGroup->m_fStateDuration);
    }
}

// The row's name becomes the suffix of the test name, so names must be unique and hold only
// characters that googletest accepts there.
INSTANTIATE_TEST_SUITE_P(Bursts, BurstCaseTest, ::testing::ValuesIn(kBurstCases),
                         [](const ::testing::TestParamInfo<TBurstCase>& burst)
                         { return burst.param.pszName; });

TEST_F(LossTest, ARingBurstGivesEveryParticleTheSameShortLife)
{
    CPowderGroup* pRing = Drobble(400.0f);
    pRing->Burst(1, 0, 1, 0);
    ASSERT_FALSE(shots.m_Shots.empty());
    for (const auto& shot : shots.m_Shots)
    {
        // An exact comparison, in contrast to the ordinary burst, where life may grow from one
        // particle to the next.
        EXPECT_EQ(1.0f, shot.emitter.m_fLife) << "no life step in a ring";
        EXPECT_EQ(0.5f, shot.emitter.m_fLifeSpread);
    }
}

// --- Colour indices come from round files

struct TColorCase
{
    int nColorID;
    int nPlayers;
    std::uint32_t dwColorBits;
};

TEST_F(LossTest, BurstParticlesNameOnlyPlayerColoursInTheirFlagsAndCounts)
{
    // With one player, colour n from 0 to 3 sets bit 0x10000000 << n, so colour 2 gives
    // 0x40000000. Two players add 0x40000000 whatever the colour: colour 1 gives 0x20000000 |
    // 0x40000000 = 0x60000000, and INT_MIN leaves just the added bit. Indices outside the range,
    // such as -1, 4 and 7, must add no colour bit.
    const TColorCase cases[] = {
        {0, 1, 0x10000000u}, {2, 1, 0x40000000u}, {3, 1, 0x80000000u}, {1, 2, 0x60000000u},
        {-1, 1, 0u},         {4, 1, 0u},          {7, 1, 0u},          {INT_MIN, 2, 0x40000000u},
    };
    // A local level takes the place of the scene's own, so each case can set its player count
    // without changing the real one.
    CGameLevelData level;
    CGameLevelData* pSceneLevel = Scene().m_pLevelData;
    Scene().m_pLevelData = &level;
    for (const TColorCase& c : cases)
    {
        SCOPED_TRACE(c.nColorID);
        level.m_nNumPlayers = c.nPlayers;
        shots.m_Shots.clear();
        // Cleared together with the shots, because the scene's total is compared with the shots of
        // this case alone.
        Scene().ClearBurstParticleCounts();
        CPowderGroup* pGroup = Drobble(400.0f);
        pGroup->m_Powders[0]->m_nColorID = c.nColorID;
        pGroup->Burst(0, 0, 0, 0);
        ASSERT_FALSE(shots.m_Shots.empty());
        for (const auto& shot : shots.m_Shots)
            EXPECT_EQ(0x44u | c.dwColorBits, shot.dwFlags);
        EXPECT_EQ(static_cast<int>(shots.m_Shots.size()), Scene().m_nBurstParticles);
        for (int i = 0; i < kSceneColorCounts; ++i)
        {
            // An invalid colour still counts towards the total but towards no colour slot. For
            // colour 7, say, every slot must stay at 0.
            const bool bCounted = i == c.nColorID && IsPlayerColorIndex(i);
            EXPECT_EQ(bCounted ? Scene().m_nBurstParticles : 0, Scene().m_anBurstParticles[i]) << i;
        }
    }
    Scene().m_pLevelData = pSceneLevel;
}

TEST_F(LossTest, LeftoverBodiesBurstGreyInTwoShadesByTheirPlace)
{
    std::vector<CPowderGroup*> bodies = Row(2);
    // After the join both balls are reached through the first body, whose list order decides the
    // shade of each.
    Join(PowderOf(bodies[0]), PowderOf(bodies[1]));
    CPowderGroup* pPair = bodies[0];
    for (CPowderBall* pPowder : pPair->m_Powders)
        pPowder->m_bLeftover = 1;
    pPair->Burst(0, 0, 0, 0);
    ASSERT_FALSE(shots.m_Shots.empty());
    for (const auto& shot : shots.m_Shots)
    {
        const auto* pOwner = static_cast<const CPowderBall*>(shot.emitter.m_pOwner);
        // The shade follows the ball that threw the particle: an even list index gives the darker
        // grey, an odd one the lighter.
        EXPECT_EQ(pOwner->m_nListIndex % 2 == 0 ? 0xFFB4B4B4u : 0xFFF0F0F0u, shot.emitter.m_Color);
    }
    // Confirms that the pair really holds one even and one odd index; otherwise the shade check
    // could pass with a single shade.
    EXPECT_EQ(0, PowderOf(pPair, 0)->m_nListIndex);
    EXPECT_EQ(1, PowderOf(pPair, 1)->m_nListIndex);
}

TEST_F(LossTest, ALiveBurstParticleGetsItsGlowAndAFullSliceIsPassedOver)
{
    CRecordingParticleRecords records;
    Scene().m_pParticles->m_pRecords = &records;
    Drobble(400.0f)->Burst(0, 0, 0, 0);
    // From here on the recorder reports a full slice, so the second burst must pass over its
    // particles instead of recording or touching any.
    shots.m_bFull = true;
    Drobble(500.0f)->Burst(0, 0, 0, 0);
    // The records are a local object, so the scene drops its pointer before the fatal check below
    // can leave the test.
    Scene().m_pParticles->m_pRecords = nullptr;
    ASSERT_EQ(27u, records.m_Records.size()) << "only the particles of the first burst were made";
    for (const auto& [nIndex, particle] : records.m_Records)
    {
        EXPECT_GE(particle.m_vVel.z, 0.25f) << nIndex;
        EXPECT_LT(particle.m_vVel.z, 1.0f) << nIndex;
    }
}

// --- Bursts with nothing to throw

TEST_F(LossTest, ABurstWithoutParticlesDividesByNothingYetSoundsAndBreaksApart)
{
    // A lone ball of radius 2.5 has 4 particles' worth of area, none left once an explosion divides
    // them; a speck of radius 0.1 has none at all.
    struct TEmptyCase
    {
        float fRadius;
        int anFlags[4];
    };
    // The first case comes to 4 / 6 = 0 particles in whole numbers. The other two start from none,
    // the last of them as a ring, which must stay unbroken even when it throws nothing.
    const TEmptyCase cases[] = {{2.5f, {1, 0, 0, 0}}, {0.1f, {0, 0, 0, 0}}, {0.1f, {1, 0, 1, 0}}};
    for (const TEmptyCase& c : cases)
    {
        SCOPED_TRACE(c.fRadius);
        sounds.Clear();
        CPowderGroup* pGroup = world->AddRingBody(D3DXVECTOR2(400.0f, 300.0f), JELLY_DROBBLE, 0, c.fRadius);
        // Cleared after the body is built, so that only Burst can raise what is tested next.
        std::feclearexcept(FE_ALL_EXCEPT);
        pGroup->Burst(c.anFlags[0], c.anFlags[1], c.anFlags[2], c.anFlags[3]);
        // In floating point, a nonzero value over zero raises FE_DIVBYZERO and zero over zero
        // raises FE_INVALID, so both are checked.
        EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
        EXPECT_TRUE(shots.m_Shots.empty());
        EXPECT_EQ(1u, sounds.Played().size());
        EXPECT_EQ(c.anFlags[2] ? 0 : 1, pGroup->m_bBroken);
    }
}

TEST_F(LossTest, NothingBurstsInEditModeOrWithoutPowderBalls)
{
    CPowderGroup* pGroup = Drobble(400.0f);
    Scene().m_bEditMode = 1;
    pGroup->Burst(1, 0, 0, 0);
    // Edit mode is switched off again before the empty group bursts, so that group is turned away
    // for having no balls and not for the mode.
    Scene().m_bEditMode = 0;
    CPowderGroup empty;
    empty.Burst(1, 0, 0, 0);
    EXPECT_TRUE(sounds.Played().empty());
    EXPECT_TRUE(shots.m_Shots.empty());
    EXPECT_EQ(0, pGroup->m_bBroken);
    EXPECT_EQ(0, empty.m_bBroken);
    // An empty group must be turned away before any emitter is made for it.
    EXPECT_EQ(nullptr, empty.m_pEmitter);
}

TEST_F(LossTest, ASilentLoneBombBurstsWithoutASound)
{
    CPowderGroup* pBomb = Bomb(400.0f);
    // A pop sound of 0 silences the burst without holding back its particles.
    pBomb->m_Powders[0]->m_nPopSound = 0;
    pBomb->Burst(1, 0, 1, 0);
    EXPECT_TRUE(sounds.Played().empty());
    EXPECT_FALSE(shots.m_Shots.empty());
}

// --- A struck bomb by game mode (a bomb of colour -1 makes no pickup move)

struct TBombPopCase
{
    int nMode;
    int nColorID;
    // Whether a pickup move is expected. This is separate from the score: colour -1 in freestyle
    // makes no move yet still scores 500.
    bool bMoveMade;
    int nScore;
    bool bConfetti;
};

TEST_F(LossTest, AStruckBombScoresAndThrowsConfettiByGameMode)
{
    // Freestyle gives score and confetti, qualification gives confetti without score, and the
    // pickup hunt mode gives neither. The ring burst, the break and the camera's final shot are
    // expected in every row.
    const TBombPopCase cases[] = {
        {GAME_MODE_FREESTYLE, 0, true, 500, true},           {GAME_MODE_FREESTYLE, -1, false, 500, true},
        {GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, 0, false, 0, false}, {GAME_MODE_PRO_QUALIFICATION, 1, true, 0, true},
        {GAME_MODE_PRO_QUALIFICATION, -1, false, 0, true},
    };
    AddShapes(1);
    for (const TBombPopCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.nMode << " colour " << c.nColorID);
        Scene().m_nGameMode = c.nMode;
        Scene().m_nScore = 0;
        shots.m_Shots.clear();
        shapes[0]->m_Emissions.clear();
        camera->m_Calls.clear();
        stunts.m_Moves.clear();
        CPowderGroup* pBomb = Bomb(400.0f);
        pBomb->m_Powders[0]->m_nColorID = c.nColorID;
        // Puts the pop time one second in the past, so the bomb is already due when ProcessLosses
        // looks at it.
        pBomb->m_Powders[0]->m_fPopTime = Now() - 1.0f;
        EXPECT_EQ(0, pBomb->ProcessLosses());
        EXPECT_EQ(c.nScore, Scene().m_nScore);
        ASSERT_EQ(c.bMoveMade ? 1u : 0u, stunts.m_Moves.size());
        if (c.bMoveMade)
        {
            // The move type is offset by the colour: colour 0 gives SCORE_POD_PICKUP itself,
            // colour 1 the value after it.
            EXPECT_EQ(SCORE_POD_PICKUP + c.nColorID, stunts.m_Moves[0].m_nMoveType);
            // The move carries its own 1000 points, which are not what the scene's score shows at
            // this stage: 500 in freestyle, 0 in qualification.
            EXPECT_EQ(1000, stunts.m_Moves[0].m_nPoints);
        }
        EXPECT_EQ(c.bConfetti, ShotsOf(false) > 0);
        EXPECT_EQ(c.bConfetti ? 1 : 0, ShapeEmissions());
        EXPECT_GT(ShotsOf(true), 0) << "the ring burst";
        EXPECT_EQ(1, pBomb->m_bBroken);
        EXPECT_EQ(1, camera->CountOf("final shot")) << "the only bomb of the scene ends the event";
        // Takes the bomb out of the scene so that the next case's bomb is again the only one, as
        // the final shot requires.
        Scene().RemovePowderGroup(pBomb);
    }
}

// --- Confetti along a shape of the game's table

TEST_F(LossTest, TheOnlyBombPopsWithAGrandShapeAboveItsGroup)
{
    AddShapes(2);
    CPowderGroup* pBomb = Bomb(400.0f);
    CPowderBall* pPowder = pBomb->m_Powders[0];
    // Names the second of the two shapes, so an emission from the first would show that the ball's
    // choice was ignored.
    pPowder->m_nPopShape = 1;
    pPowder->m_fPopScale = 1.2f;
    pPowder->m_dwColor = 0xFF123456u;
    pBomb->Pop();
    ASSERT_TRUE(shapes[0]->m_Emissions.empty());
    ASSERT_EQ(1u, shapes[1]->m_Emissions.size());
    const auto& e = shapes[1]->m_Emissions[0];
    // k = 0.5 without a combo: 150 + 1200 + 250 particles, scale 3 x 120 + 25.
    EXPECT_EQ(1600, e.nCount);
    // The pop scale of 1.2 counts as 120 here: 3 x 120 + 25 = 385, the same on both axes.
    EXPECT_FLOAT_EQ(385.0f, e.transform._11);
    EXPECT_FLOAT_EQ(385.0f, e.transform._22);
    EXPECT_FLOAT_EQ(pBomb->m_vCentre.x, e.transform._41);
    // The fourth row of a Direct3D matrix holds the translation; the shape sits 200 above the
    // group's centre.
    EXPECT_FLOAT_EQ(pBomb->m_vCentre.y + 200.0f, e.transform._42);
    EXPECT_EQ(0xFF123456u, e.dwColor);
    EXPECT_EQ(5.0f, e.emitter.m_fPosSpread);
    EXPECT_EQ(0.0f, e.emitter.m_fVelSpread);
    EXPECT_EQ(4.0f, e.emitter.m_fLife);
    EXPECT_EQ(2.0f, e.emitter.m_fLifeSpread);
    EXPECT_EQ(5, ShotsOf(false)) << "10 k confetti from the pop emitter";
    EXPECT_EQ(1, pBomb->m_bBroken);
}

struct TShapePickCase
{
    int nShapes;
    int nPopShape;
    int bLeftover;
    int nEmissions;
};

TEST_F(LossTest, AShapeIsPickedOnlyFromWhatTheTableHolds)
{
    // An empty table emits nothing, whatever index the ball names. With two shapes, an index
    // outside the table (-1, 7 or -5) must still give exactly one emission, so it leads to another
    // pick and not to a lost effect.
    const TShapePickCase cases[] = {
        {0, -1, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}, {2, -1, 0, 1}, {2, 7, 0, 1}, {2, -5, 0, 1}, {2, 1, 1, 1},
    };
    for (const TShapePickCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.nShapes << " shapes, shape " << c.nPopShape);
        // The table forgets the last case's shapes before they are cleared, so it holds no
        // pointers to them in between.
        manager->m_ConfettiShapes.Resize(0);
        shapes.clear();
        AddShapes(c.nShapes);
        CPowderGroup* pGroup = Drobble(400.0f);
        pGroup->m_Powders[0]->m_nPopShape = c.nPopShape;
        pGroup->m_Powders[0]->m_bLeftover = c.bLeftover;
        pGroup->Pop();
        EXPECT_EQ(c.nEmissions, ShapeEmissions());
        if (c.bLeftover && c.nShapes > 0)
        {
            // Read from shape 0 although the leftover ball names shape 1: a leftover does not
            // follow its own index.
            EXPECT_EQ(0xFF000000u, shapes[0]->m_Emissions.at(0).dwColor) << "a leftover pops black";
        }
        EXPECT_EQ(1, pGroup->m_bBroken);
    }
    // The shapes are the test's: taken out of the table before the game deletes what it holds.
    manager->m_ConfettiShapes.Resize(0);
    // With the game manager gone there is no shape table to ask, and a pop must still break the
    // body.
    manager.reset();
    CPowderGroup* pWithoutGame = Drobble(500.0f);
    pWithoutGame->Pop();
    EXPECT_EQ(1, pWithoutGame->m_bBroken);
}

// --- Pop sounds, the birdy, the explosion notice

TEST_F(LossTest, PopSoundsFollowThePopSoundOfTheFirstPowderBall)
{
    // Indexed by the pop sound: 0 plays nothing, 1 plays 67, 2 plays 67 and then 66. The whole
    // list is compared, so an extra sound or another order fails.
    const std::vector<int> expected[] = {{}, {67}, {67, 66}};
    for (int nPopSound = 0; nPopSound <= 2; ++nPopSound)
    {
        sounds.Clear();
        CPowderGroup* pGroup = Drobble(400.0f);
        pGroup->m_Powders[0]->m_nPopSound = nPopSound;
        pGroup->Pop();
        EXPECT_EQ(expected[nPopSound], sounds.PlayedIds()) << nPopSound;
    }
}

TEST_F(LossTest, ABodyThatPopsAwayFromLinesAndContactsIsABirdy)
{
    world->AddFloor(0.0f, 1920.0f, 80.0f);
    // Each of the first two bodies misses one condition: this one is close to the floor at height
    // 80 but has no recent contact, the next is high up but touched something 0.25 seconds ago.
    // Only the third, aloft and a full second from its last contact, may count.
    CPowderGroup* pNearFloor = Drobble(300.0f, 100.0f);
    CPowderGroup* pTouchedLately = Drobble(600.0f, 600.0f);
    CPowderGroup* pAloft = Drobble(900.0f, 600.0f);
    for (CPowderGroup* pGroup : {pNearFloor, pTouchedLately, pAloft})
        pGroup->m_fLastContactTime = Now() - 1.0f;
    pTouchedLately->m_fLastContactTime = Now() - 0.25f;
    for (CPowderGroup* pGroup : {pNearFloor, pTouchedLately, pAloft})
        pGroup->Pop();
    ASSERT_EQ(1, stunts.CountOf(SCORE_BIRDY));
    ASSERT_EQ(1, stunts.m_Stunts[0].m_Targets.GetSize());
    EXPECT_EQ(pAloft->m_Powders[0], stunts.m_Stunts[0].m_Targets[0].pPowder);
}

TEST_F(LossTest, ABombPopTellsEveryGroupAndResetsTheHUDLevel)
{
    auto* pHUD = new CRecordingHUD();
    Scene().m_pHUD = pHUD;
    CPowderGroup* pWatcher = Drobble(200.0f);
    GiveFace(pWatcher);
    // An ordinary body pops first, to show that neither the face nor the HUD reacts until a bomb
    // does.
    Drobble(600.0f)->Pop();
    EXPECT_EQ(0, face.CountOf("explosion"));
    EXPECT_EQ(0, pHUD->m_nLevelResets);
    Bomb(400.0f)->Pop();
    pWatcher->m_pFace = nullptr;
    EXPECT_EQ(1, face.CountOf("explosion"));
    EXPECT_EQ(1, pHUD->m_nLevelResets);
}

// --- A collected pickup's confetti and score

TEST_F(LossTest, APickupThrowsConfettiInTheSpecialColourAndScoresUnlessThePlayerMayPickIt)
{
    CPowderGroup* pCoin = Coin(300.0f);
    pCoin->PopConfetti();
    EXPECT_EQ(50, ShotsOf(false));
    for (const auto& shot : shots.m_Shots)
    {
        EXPECT_EQ(2.0f, shot.emitter.m_fSize);
        // The upward speed is 600 with a spread of 300, so 300 is the lowest allowed.
        EXPECT_GE(shot.vVel.y, 600.0f - 300.0f);
    }
    EXPECT_EQ(500, Scene().m_nScore);
    // The pop point is taken from the centre of the first ball.
    EXPECT_EQ(pCoin->m_Powders[0]->m_vCenter, Scene().m_vPopPoint);

    CPowderGroup* pPickable = Coin(600.0f);
    Scene().m_ControllableGroups.Add(pPickable);
    pPickable->PopConfetti();
    // Still the 500 of the first coin: a pickup in the controllable list adds nothing, where a
    // second award would have made it 1000.
    EXPECT_EQ(500, Scene().m_nScore);
}

} // namespace
