#include "powder/Effects/ConfettiCannon.h"
#include "coreengine/math/RandomLanes.h"
#include "powder/App/GameSettings.h"
#include "powder/Effects/ConfettiPieces.h"
#include "powder/Effects/ConfettiWhitening.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Effects/RandomUnitVector3.h"
#include "powder/scenes/CollisionScene.h"
#include "testkit/game/RecordingGameManager.h"
#include "testkit/game/RecordingParticleEmission.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kF1 = 0x70;

class ConfettiCannonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        world = std::make_unique<CCollisionScene>(CCollisionScene::kLiveGroups);
        Scene().m_pParticles->m_pEmission = &shots;
        Scene().m_fLeft = 0.0f;
        Scene().m_fRight = 1600.0f;
        Scene().m_fBottom = 0.0f;
        Scene().m_fTop = 900.0f;
        Cannons().ResetAll();
        gGameSettings.Detail = 2;
    }
    void TearDown() override
    {
        Cannons().ResetAll();
        gGameSettings.Detail = nDetail;
        Scene().m_pParticles->m_pEmission = nullptr;
        world.reset();
    }

    CGameScene& Scene() { return world->Scene(); }
    static CConfettiCannonManager& Cannons() { return CConfettiCannonManager::GetInstance(); }
    // One scene update of the cannons; the number of pieces emitted.
    int Step()
    {
        const std::size_t nBefore = shots.m_Shots.size();
        Cannons().Update();
        Cannons().PostUpdateAll();
        return static_cast<int>(shots.m_Shots.size() - nBefore);
    }

    CRecordingGameManager manager;
    CRecordingSoundPlayer sounds;
    CRecordingParticleEmission shots;
    std::unique_ptr<CCollisionScene> world;
    std::uint32_t nDetail = gGameSettings.Detail;
};
} // namespace

TEST_F(ConfettiCannonTest, FirePatternPicksThePatternsOfBothSidesAndTheirSounds)
{
    const struct
    {
        int nRequest;
        int nFirst;
        int nSecond;
        std::vector<int> sounds;
    } cases[] = {
        {kCannonBurst, kCannonBurst, kCannonBurst, {kSoundCannonSides, kSoundCannonHorn}},
        {kCannonTopAndBottomStreams,
         kCannonStreamFromAbove,
         kCannonStreamFromBelow,
         {kSoundCannonStreams, kSoundCannonHorn}},
        {kCannonTopAndBottomFans,
         kCannonFanFromAbove,
         kCannonFanFromBelow,
         {kSoundCannonStreams, kSoundCannonHorn}},
        {kCannonPulsesFromBelow, kCannonPulsesFromBelow, kCannonPulsesFromBelow, {kSoundCannonHorn}},
        {kCannonRain, kCannonRain, kCannonRain, {}},
        {13, kCannonNone, kCannonNone, {}},
    };
    for (const auto& c : cases)
    {
        Cannons().ResetAll();
        sounds.Clear();
        Cannons().FirePattern(c.nRequest);
        EXPECT_EQ(c.nFirst, Cannons().Cannon(0).m_nPattern) << c.nRequest;
        EXPECT_EQ(c.nSecond, Cannons().Cannon(1).m_nPattern) << c.nRequest;
        EXPECT_EQ(c.sounds, sounds.PlayedIds()) << c.nRequest;
        EXPECT_EQ(c.nFirst != kCannonNone, Cannons().Cannon(0).m_bActive != 0);
    }
    for (int i = 0; i < 40; ++i)
    {
        Cannons().FirePattern(kCannonRandomPattern);
        EXPECT_GE(Cannons().Cannon(0).m_nPattern, 0);
        EXPECT_LE(Cannons().Cannon(0).m_nPattern, kCannonRain);
    }
}

TEST_F(ConfettiCannonTest, ZeroIntensityEmitsNothingAndKeepsTheCarry)
{
    Cannons().FirePattern(kCannonStreamFromBelow);
    // The stream is off for its first 0.1 s.
    Cannons().Cannon(0).m_fAccumulator = 0.5f;
    Cannons().Cannon(1).m_fAccumulator = 0.5f;
    EXPECT_EQ(0, Step());
    EXPECT_EQ(1, Cannons().Cannon(0).m_bPausing);
    EXPECT_FLOAT_EQ(0.5f, Cannons().Cannon(0).m_fAccumulator);
}

TEST_F(ConfettiCannonTest, DetailZeroEmitsAQuarterOfDetailTwo)
{
    int anPieces[3] = {};
    for (std::uint32_t nLevel : {0u, 2u})
    {
        gGameSettings.Detail = nLevel;
        Cannons().ResetAll();
        Cannons().FirePattern(kCannonRain);
        for (int i = 0; i < 120; ++i)
            anPieces[nLevel] += Step();
    }
    EXPECT_GT(anPieces[2], 0);
    EXPECT_NEAR(static_cast<float>(anPieces[2]) / 4.0f, static_cast<float>(anPieces[0]), 2.0f);
}

TEST_F(ConfettiCannonTest, RainFollowsOnlyABurstThatRanToItsEnd)
{
    for (int i = 0; i < 200; ++i)
        Step();
    EXPECT_EQ(0, Cannons().Cannon(0).m_bActive) << "no rain after a reset";
    Cannons().FirePattern(kCannonBurst);
    int nSteps = 0;
    while (Cannons().Cannon(0).m_nPattern == kCannonBurst && nSteps < 400)
    {
        Step();
        ++nSteps;
    }
    EXPECT_NEAR(2.5f / Scene().GetStepTime(), static_cast<float>(nSteps), 2.0f) << "the burst ends at 2.5 s";
    EXPECT_EQ(kCannonRain, Cannons().Cannon(0).m_nPattern);
    EXPECT_EQ(1, Cannons().Cannon(0).m_bActive);
    float fLongest = 0.0f;
    for (int i = 0; i < 400; ++i)
    {
        Step();
        fLongest = std::max(fLongest, Cannons().Cannon(0).m_fTime);
    }
    EXPECT_LT(fLongest, 2.1f) << "the rain is fired again every 2 s";
}

TEST_F(ConfettiCannonTest, SidesCrossTheLevelInOppositeDirections)
{
    for (int nPattern : {kCannonStreamFromBelow, kCannonStreamFromAbove, kCannonSideStream, kCannonRain})
    {
        Cannons().ResetAll();
        Cannons().FirePattern(nPattern);
        CConfettiCannon& left = Cannons().Cannon(0);
        CConfettiCannon& right = Cannons().Cannon(1);
        const D3DXVECTOR3 a0 = left.m_PositionSpline.Evaluate(0.0f);
        const D3DXVECTOR3 a1 = left.m_PositionSpline.Evaluate(0.15f);
        const D3DXVECTOR3 b0 = right.m_PositionSpline.Evaluate(0.0f);
        const D3DXVECTOR3 b1 = right.m_PositionSpline.Evaluate(0.15f);
        const D3DXVECTOR3 da = a1 - a0;
        const D3DXVECTOR3 db = b1 - b0;
        EXPECT_LT(da.x * db.x + da.y * db.y, 0.0f) << nPattern;
    }
}

TEST_F(ConfettiCannonTest, FansStopEmittingEarlyButFinishAtTenSeconds)
{
    for (int nPattern : {kCannonFanFromBelow, kCannonFanFromAbove, kCannonSideFan})
    {
        Cannons().ResetAll();
        Cannons().FirePattern(nPattern);
        CConfettiCannon& cannon = Cannons().Cannon(1);
        EXPECT_FLOAT_EQ(10.0f, cannon.m_fEndTime) << nPattern;
        EXPECT_GT(cannon.m_IntensitySpline.Evaluate(1.2f), 0.5f);
        EXPECT_EQ(0.0f, cannon.m_IntensitySpline.Evaluate(1.49f));
        EXPECT_EQ(0.0f, cannon.m_IntensitySpline.Evaluate(5.0f));
    }
}

// An emission that takes a fixed number of free draws a particle (the game's takes 7, a headless scene
// has none) and notes where the free generator stood when each particle was asked for.
class CDrawingEmission final : public IParticleEmission
{
public:
    explicit CDrawingEmission(int nDraws) : m_nDraws(nDraws) {}
    int EmitParticle(CBaseEmitter&, const D3DXVECTOR3&, const D3DXVECTOR3&, const D3DXVECTOR3&,
                     std::uint32_t) override
    {
        m_Entries.push_back(DCR_GetRandomSeeds());
        for (int i = 0; i < m_nDraws; ++i)
            DCR_GetRandom32();
        return static_cast<int>(m_Entries.size()) - 1;
    }
    int EmitParticle2D(CBaseEmitter&, const D3DXVECTOR2&, const D3DXVECTOR2&, std::uint32_t,
                       const float*) override
    {
        return -1;
    }

    int m_nDraws;
    std::vector<RandomSeeds> m_Entries;
};

// The pieces' own draws come from elsewhere, but the free generator moves on by five of them before
// each piece's emission: the emission and everything after it draw the values they always drew.
TEST_F(ConfettiCannonTest, EachPieceMovesTheFreeGeneratorFiveDrawsBeforeItsEmission)
{
    for (int nEmissionDraws : {7, 0})
    {
        CDrawingEmission emission(nEmissionDraws);
        Scene().m_pParticles->m_pEmission = &emission;
        Cannons().ResetAll();
        Cannons().FirePattern(kCannonBurst);
        Cannons().Cannon(0).m_fTime = 0.095f;
        Cannons().Cannon(1).m_fTime = 0.145f;
        CMultiplyWithCarry mirror(DCR_GetRandomSeeds());
        Cannons().Cannon(0).Update();
        Scene().m_pParticles->m_pEmission = &shots;
        // The step's one draw of its own, for the spread of its rate.
        mirror.Next32();
        // The burst at its peak makes hundreds of pieces a step, so partial batches of four and
        // whole ones are both crossed.
        ASSERT_GT(emission.m_Entries.size(), 100u) << nEmissionDraws;
        for (std::size_t i = 0; i < emission.m_Entries.size(); ++i)
        {
            for (int k = 0; k < 5; ++k)
                mirror.Next32();
            ASSERT_EQ(mirror.GetSeeds(), emission.m_Entries[i]) << nEmissionDraws << " piece " << i;
            for (int k = 0; k < nEmissionDraws; ++k)
                mirror.Next32();
        }
        EXPECT_EQ(mirror.GetSeeds(), DCR_GetRandomSeeds()) << nEmissionDraws;
    }
}

// Four pieces at a time, each within its burst's spreads: moving along the burst's direction at
// (1 - spread) to 1 of its speed, starting up to the strew time back along its velocity relative to the
// emitter, spinning about a unit axis within the spread of the base axis; a zero base with no spread
// leaves the axis zero (the emission then draws one).
TEST(ConfettiPieces, EachPieceLiesWithinItsBurstsSpreads)
{
    const TConfettiBurst bursts[] = {
        {{10.0f, 20.0f, 0.0f},
         {0.6f, 0.8f, 0.0f},
         {0.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, 0.0f},
         2800.0f,
         0.2f,
         1.0f,
         0.025f},
        {{-5.0f, 7.0f, 1.0f},
         {0.0f, -1.0f, 0.0f},
         {30.0f, -40.0f, 0.0f},
         {0.0f, 0.0f, 1.0f},
         500.0f,
         0.0f,
         0.2f,
         0.01f},
        {{0.0f, 0.0f, 0.0f},
         {1.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, 0.0f},
         {1.0f, 0.0f, 1.0f},
         100.0f,
         1.0f,
         1.0f,
         0.02f},
        {{0.0f, 0.0f, 0.0f},
         {1.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, 0.0f},
         100.0f,
         0.5f,
         0.0f,
         0.02f},
    };
    for (std::size_t b = 0; b < std::size(bursts); ++b)
    {
        const TConfettiBurst& burst = bursts[b];
        const TConfettiBurstLanes lanes(burst);
        CRandomLanes draws(RandomSeeds{0x12345678u, static_cast<std::uint32_t>(b) + 1u});
        TConfettiPieces pieces;
        float fSlowest = FLT_MAX;
        float fFastest = 0.0f;
        float fLatest = 0.0f;
        for (int nBatch = 0; nBatch < 250; ++nBatch)
        {
            MakeConfettiPieces(lanes, draws, pieces);
            for (int i = 0; i < kConfettiLanes; ++i)
            {
                const D3DXVECTOR3 v = pieces.Velocity(i);
                const float fSpeed =
                    v.x * burst.vDirection.x + v.y * burst.vDirection.y + v.z * burst.vDirection.z;
                const D3DXVECTOR3 across = v - burst.vDirection * fSpeed;
                ASSERT_NEAR(0.0f, std::sqrt(across.x * across.x + across.y * across.y + across.z * across.z),
                            1e-3f)
                    << b;
                ASSERT_GE(fSpeed, burst.fSpeed * (1.0f - burst.fSpeedSpread) - 1e-3f) << b;
                ASSERT_LE(fSpeed, burst.fSpeed + 1e-3f) << b;
                fSlowest = std::min(fSlowest, fSpeed);
                fFastest = std::max(fFastest, fSpeed);
                // The start lies on the line back along the relative velocity, the strew time at most.
                const D3DXVECTOR3 back = v - burst.vDrift;
                const D3DXVECTOR3 offset = pieces.Point(i) - burst.vPosition;
                const float fBackSq = back.x * back.x + back.y * back.y + back.z * back.z;
                const float t = (offset.x * back.x + offset.y * back.y + offset.z * back.z) / fBackSq;
                ASSERT_GE(t, 0.0f) << b;
                ASSERT_LT(t, burst.fStrewTime * (1.0f + 1e-5f)) << b;
                const D3DXVECTOR3 off = offset - back * t;
                ASSERT_LT(std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z), 1e-3f) << b;
                fLatest = std::max(fLatest, t);
                ASSERT_GE(pieces.aShade[i], 0.0f) << b;
                ASSERT_LT(pieces.aShade[i], 1.0f) << b;
                const D3DXVECTOR3 a = pieces.Axis(i);
                const float fLength = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
                if (burst.fAxisSpread == 0.0f)
                {
                    ASSERT_EQ(0.0f, fLength) << b;
                    continue;
                }
                ASSERT_NEAR(1.0f, fLength, 1e-6f) << b;
                // The axis points along base + r spread for a unit r: r = (a k - base) / spread for
                // the one k > 0 that makes it unit.
                const D3DXVECTOR3 base = burst.vBaseAxis;
                const float fDot = a.x * base.x + a.y * base.y + a.z * base.z;
                const float fBaseSq = base.x * base.x + base.y * base.y + base.z * base.z;
                const float fSpreadSq = burst.fAxisSpread * burst.fAxisSpread;
                const float fDiscriminant = fDot * fDot - fBaseSq + fSpreadSq;
                ASSERT_GE(fDiscriminant, -1e-4f) << b << " axis outside the spread";
                ASSERT_GT(fDot + std::sqrt(std::max(0.0f, fDiscriminant)), 0.0f) << b;
            }
        }
        // A thousand pieces reach both ends of their ranges.
        EXPECT_LT(fSlowest, burst.fSpeed * (1.0f - 0.95f * burst.fSpeedSpread) + 1e-3f) << b;
        EXPECT_GT(fFastest, burst.fSpeed * (1.0f - 0.05f * burst.fSpeedSpread) - 1e-3f) << b;
        EXPECT_GT(fLatest, 0.95f * burst.fStrewTime) << b;
    }
}

// Each byte on its own lane: the alpha, red, green and blue each whitened by s squared and truncated,
// none spilling into its neighbour.
TEST(ConfettiWhitening, EachByteMovesTowardsWhiteBySSquared)
{
    const struct
    {
        std::uint32_t dwColor;
        float s;
        std::uint32_t dwWhitened;
    } cases[] = {
        {0xFF102030u, 0.0f, 0xFF102030u},
        {0xFF102030u, 0.5f, 0xFF4B5763u},
        {0x80FF00C8u, 0.25f, 0x87FF0FCBu},
        // The largest draw below 1 leaves every byte just short of white.
        {0x00000000u, 0x1.fffffep-1f, 0xFEFEFEFEu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.dwWhitened, CConfettiWhitening(c.dwColor)(c.s)) << std::hex << c.dwColor << " at " << c.s;
}

// The cannons' quick spin directions take the same two draws as the library's and point the same way.
TEST(QuickRandomUnitVector3, TakesTheSameTwoDrawsAndPointsWhereTheLibraryOnePoints)
{
    constexpr float kTwoPi = 6.2831855f;
    for (int i = 0; i < 20000; ++i)
    {
        CMultiplyWithCarry copy(DCR_GetRandomSeeds());
        const D3DXVECTOR3 v = DCR_GetQuickRandomUnitVector3();
        const float uHeight = RandomBitsToUnit(copy.Next32());
        const float fAngle = kTwoPi * RandomBitsToUnit(copy.Next32());
        const D3DXVECTOR3 expected = UnitVector3AtHeight(uHeight, std::cos(fAngle), std::sin(fAngle));
        ASSERT_EQ(copy.GetSeeds().z, DCR_GetRandomSeeds().z) << i;
        ASSERT_EQ(copy.GetSeeds().w, DCR_GetRandomSeeds().w) << i;
        ASSERT_NEAR(expected.x, v.x, 1e-6) << i;
        ASSERT_NEAR(expected.y, v.y, 1e-6) << i;
        ASSERT_EQ(expected.z, v.z) << i;
    }
}

// Every piece spins about a unit axis: the random part alone for the burst's side that has no base
// axis, leaning to the base axis where the pattern gives one.
TEST_F(ConfettiCannonTest, EveryPieceSpinsAboutAUnitAxisAroundItsPatternsBaseAxis)
{
    const struct
    {
        int nPattern;
        float fLeastZ;
    } cases[] = {{kCannonBurst, -1.0f}, {kCannonStreamFromBelow, 0.6f}, {kCannonRain, -1.0f}};
    for (const auto& c : cases)
    {
        Cannons().ResetAll();
        Cannons().FirePattern(c.nPattern);
        shots.m_Shots.clear();
        for (int i = 0; i < 30 && shots.m_Shots.size() < 500; ++i)
            Step();
        ASSERT_FALSE(shots.m_Shots.empty()) << c.nPattern;
        for (const auto& shot : shots.m_Shots)
        {
            const D3DXVECTOR3& a = shot.vAxis;
            ASSERT_NEAR(1.0, std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), 1e-6) << c.nPattern;
            ASSERT_GE(a.z, c.fLeastZ) << c.nPattern;
        }
    }
}

TEST(ConfettiSpline, OneKeyGivesItsValueEverywhere)
{
    TFloatSpline spline;
    spline.AddKey(1.0f, 7.0f);
    for (float x : {-5.0f, 1.0f, 3.0f, 2.0f})
        EXPECT_EQ(7.0f, spline.Evaluate(x)) << x;
    TVectorSpline none;
    EXPECT_EQ(D3DXVECTOR3(0.0f, 0.0f, 0.0f), none.Evaluate(1.0f));
}

TEST_F(ConfettiCannonTest, F1CyclesThePatternsExceptWhileHalted)
{
    manager.m_anKeys[kF1] = 1;
    Step();
    EXPECT_EQ(0, Cannons().m_nDebugPattern);
    EXPECT_EQ(kCannonBurst, Cannons().Cannon(0).m_nPattern);
    manager.m_anKeys[kF1] = 0;
    Step();
    Scene().m_bEditMode = 1;
    manager.m_anKeys[kF1] = 1;
    Step();
    EXPECT_EQ(0, Cannons().m_nDebugPattern) << "a halted scene ignores the key";
    Scene().m_bEditMode = 0;
    manager.m_anKeys[kF1] = 0;
    Cannons().m_nDebugPattern = kCannonRain;
}
