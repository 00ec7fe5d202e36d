/*
 * Checks a bomb's light in its two steps: UpdateBombLight takes an LED clip-on on the first call
 * and then sets the glow and, for a lit bomb, the LED's size, and EmitBombLightParticles turns
 * that state into an LED sprite and a thorns sprite. The emitting tests therefore update a bomb
 * once, then set glow and colour by hand. Clip-ons come from a recording pool and sprites land in
 * a recorder attached to the scene's particle system. The last test covers how that system hands
 * out records from a slice.
 */
#include "BombFixture.h"

#include "coreengine/math/FastTrig.h"
#include "powder/Bombs/BombLight.h"
#include "powder/Effects/ClipOnAxes.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Scene/GameMode.h"
#include "testkit/game/RecordingClipOns.h"
#include "testkit/game/RecordingParticleRecords.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The update adds one frame to a bomb's phase, so tests set the phase wanted minus this step.
constexpr float kFrame = 1.0f / 60.0f;

class BombLightTest : public BombTest
{
protected:
    void SetUp() override
    {
        BombTest::SetUp();
        scene->m_pParticles->m_pRecords = &records;
        // Three distinct colours, so that a sprite's colour tells which entry was read: 0 for an
        // index out of range, 2 for the unlit bomb below, 3 for lit bombs.
        scene->m_Palette[0] = 0xFF102030u;
        scene->m_Palette[2] = 0xFF0000FFu;
        scene->m_Palette[3] = 0xFFABCDEFu;
    }
    void TearDown() override
    {
        // The recorder belongs to this fixture, so it is detached while the scene is still there.
        scene->m_pParticles->m_pRecords = nullptr;
        BombTest::TearDown();
    }

    // A bomb whose light has taken its LED.
    CPowderBall* LitUpBomb(const D3DXVECTOR2& vCentre = D3DXVECTOR2(40.0f, 50.0f))
    {
        CPowderBall* pBomb = Bomb(vCentre);
        UpdateBombLight(*pBomb);
        EXPECT_NE(nullptr, pBomb->m_pLedClipOn);
        return pBomb;
    }
    static CRecordingClipOn& Led(CPowderBall* pBomb)
    {
        // The cast holds because the clip-ons come from the recording pool; the bomb must already
        // have its LED.
        return *static_cast<CRecordingClipOn*>(pBomb->m_pLedClipOn);
    }
    // Returns the newest sprite of a type, the one just before the slice's live end, or null if
    // none is live or its record was never written.
    const TParticle* RecordIn(int nType)
    {
        const TParticleSlice& slice = scene->m_pParticles->GetSlice(nType);
        if (slice.LiveCount() == 0)
            return nullptr;
        const auto found = records.m_Records.find(static_cast<int>(slice.m_nLiveEnd) - 1);
        return found == records.m_Records.end() ? nullptr : &found->second;
    }

    CRecordingClipOnPool pool;
    CRecordingParticleRecords records;
};

// --- The light

TEST_F(BombLightTest, TheFirstFrameTakesAnLedTurnedByARandomAngle)
{
    CPowderBall* pBomb = Bomb(D3DXVECTOR2(40.0f, 50.0f));
    CMultiplyWithCarry mirror = MirrorOfFreeGenerator();
    // The first value is thrown away, as the code under test does; without this the angle would
    // come from the wrong draw.
    NextUnit(mirror);
    const float fAngle = NextUnit(mirror) * 6.2831855f;
    UpdateBombLight(*pBomb);

    ASSERT_EQ(1u, pool.m_Records.size());
    CRecordingClipOn& led = Led(pBomb);
    EXPECT_EQ(pool.m_Records[0].get(), &led);
    EXPECT_EQ("BombLedOn", led.m_Name);
    EXPECT_EQ(pBomb, led.m_pOwner);
    EXPECT_EQ(scene->m_pClipOnObject, led.m_pSharedObject);
    EXPECT_EQ(50.0f, led.m_Box.m_fWidth);
    EXPECT_EQ(50.0f, led.m_Box.m_fHeight);
    // Compared exactly, which works because the expected value goes through the same fast
    // trigonometry.
    EXPECT_EQ(FastCos(fAngle), led.m_Box.m_vAxisX.x);
    EXPECT_EQ(FastSin(fAngle), led.m_Box.m_vAxisX.y);
    EXPECT_EQ(ClipOnAxisYFor(led.m_Box.m_vAxisX), led.m_Box.m_vAxisY)
        << "the clip-on's own rule, so its first update keeps the box's axes";
    EXPECT_EQ(40.0f, led.m_Box.m_vCenter.x);
    EXPECT_EQ(50.0f, led.m_Box.m_vCenter.y);
    EXPECT_EQ(mirror.GetSeeds(), DCR_GetRandomSeeds()) << "one draw discarded, one for the angle";

    UpdateBombLight(*pBomb);
    EXPECT_EQ(1u, pool.m_Records.size()) << "only the first frame takes one";
    EXPECT_EQ(1, led.m_nSetups);
}

TEST_F(BombLightTest, WithoutAFreeClipOnTheBombGoesOnWithoutAnLed)
{
    // An empty pool makes the request for a clip-on fail.
    pool.m_nCapacity = 0;
    CPowderBall* pBomb = Bomb(D3DXVECTOR2(0.0f, 0.0f));
    pBomb->m_fPhase = 0.2f - kFrame;
    UpdateBombLight(*pBomb);
    EXPECT_EQ(nullptr, pBomb->m_pLedClipOn);
    // The glow is still worked out without an LED, here at the peak of the blink; only the sprite
    // is missing.
    EXPECT_NEAR(1.0f, pBomb->m_fGlow, 1e-4f);
    EmitBombLightParticles(*pBomb);
    EXPECT_EQ(0u, scene->m_pParticles->GetSlice(PARTICLE_BOMB_LED).LiveCount());
}

struct TBlinkCase
{
    // After the frame's step.
    float fPhase;
    float fGlow;
};

TEST_F(BombLightTest, AnUnlitBombBlinksOnceEveryPeriod)
{
    // The blink repeats every 1.7 s, rises to 1 at 0.2 s, falls again and is dark for the rest.
    // Phase 3.6 is two periods plus 0.2 and gives 1; phase 1.95 is one period plus 0.25 and gives
    // 0.75; phase 3.9 is 0.5 into its period and gives 0.
    const TBlinkCase kCases[] = {
        {3.6f, 1.0f}, {3.9f, 0.0f},          {0.0f, 0.0f},  {0.1f, 0.5f},
        {0.3f, 0.5f}, {1.7f + 0.25f, 0.75f}, {1.69f, 0.0f},
    };
    CPowderBall* pBomb = LitUpBomb();
    for (const TBlinkCase& c : kCases)
    {
        pBomb->m_fPhase = c.fPhase - kFrame;
        UpdateBombLight(*pBomb);
        EXPECT_NEAR(c.fPhase, pBomb->m_fPhase, 1e-5f);
        EXPECT_NEAR(c.fGlow, pBomb->m_fGlow, 1e-4f) << "phase " << c.fPhase;
    }
    pBomb->m_bLeftover = 1;
    // The same phase gave full glow in the first case, so the zero can only come from the leftover
    // flag.
    pBomb->m_fPhase = 3.6f - kFrame;
    UpdateBombLight(*pBomb);
    EXPECT_EQ(0.0f, pBomb->m_fGlow) << "a leftover bomb stays dark";
}

TEST_F(BombLightTest, ALitBombGlowsFastAndPulsesItsLed)
{
    CPowderBall* pBomb = LitUpBomb();
    pBomb->m_fPopTime = 1000000.0f;
    ASSERT_TRUE(IsLitBomb(*pBomb));
    // The two flags make sure the glow really swings; a constant 1.0 would pass the range checks
    // alone.
    bool bSawLow = false;
    bool bSawHigh = false;
    for (int nFrame = 0; nFrame < 120; ++nFrame)
    {
        // Scene time runs slower than real time here, as in slow motion, so the two clocks drift
        // apart during the 120 frames.
        scene->m_fSceneTime += kFrame * 0.37f;
        scene->m_fRealTime += kFrame;
        UpdateBombLight(*pBomb);
        EXPECT_GE(pBomb->m_fGlow, 0.6f - 1e-5f);
        EXPECT_LE(pBomb->m_fGlow, 1.4f + 1e-5f);
        // The LED pulses by 4 around a width of 25, and its height has to follow.
        EXPECT_GE(Led(pBomb).m_fWidth, 21.0f - 1e-4f);
        EXPECT_LE(Led(pBomb).m_fWidth, 29.0f + 1e-4f);
        EXPECT_EQ(Led(pBomb).m_fWidth, Led(pBomb).m_fHeight);
        bSawLow = bSawLow || pBomb->m_fGlow < 0.7f;
        bSawHigh = bSawHigh || pBomb->m_fGlow > 1.3f;
    }
    EXPECT_TRUE(bSawLow && bSawHigh);

    // In game mode 40 a lit bomb blinks like an unlit one and its LED keeps its size.
    scene->m_nGameMode = GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    // Well outside the 21 to 29 of the pulse, so that any resizing would show.
    Led(pBomb).m_fWidth = 50.0f;
    pBomb->m_fPhase = 3.6f - kFrame;
    UpdateBombLight(*pBomb);
    EXPECT_NEAR(1.0f, pBomb->m_fGlow, 1e-4f);
    EXPECT_EQ(50.0f, Led(pBomb).m_fWidth);
}

TEST_F(BombLightTest, JoiningAChainGrowsTheLedOutsideMode40)
{
    for (const int nMode : {GAME_MODE_FREESTYLE, GAME_MODE_DIZ_EDUVOR_ORUZIVOZ})
    {
        scene->m_nGameMode = nMode;
        CPowderBall* pBomb = LitUpBomb();
        AddBallToBombDetonationGroups(Pending(), pBomb);
        // The LED starts at 50 and grows to 65 on joining; in the other mode it has to stay at 50.
        const float fExpected = nMode == GAME_MODE_FREESTYLE ? 65.0f : 50.0f;
        EXPECT_FLOAT_EQ(fExpected, Led(pBomb).m_fWidth);
        EXPECT_FLOAT_EQ(fExpected, Led(pBomb).m_fHeight);
    }
}

// --- The light's sprites

TEST_F(BombLightTest, AnUnlitBombShowsItsPaletteColourBlinkingTowardsYellow)
{
    CPowderBall* pBomb = LitUpBomb();
    pBomb->m_nColorID = 2;
    // Set after the update, which would otherwise overwrite it with the blink's own value.
    pBomb->m_fGlow = 0.5f;
    pBomb->m_dwColor = 0xFF80C0FEu;
    EmitBombLightParticles(*pBomb);

    const TParticle* pLed = RecordIn(PARTICLE_BOMB_LED);
    ASSERT_NE(nullptr, pLed);
    EXPECT_EQ(Led(pBomb).m_vCenter.x, pLed->m_vPos.x);
    EXPECT_EQ(Led(pBomb).m_vCenter.y, pLed->m_vPos.y);
    // The sprite's velocity does not mean motion here: x and y carry the LED's axis, and z carries
    // the glow.
    EXPECT_EQ(Led(pBomb).m_vAxisX.x, pLed->m_vVel.x);
    EXPECT_EQ(Led(pBomb).m_vAxisX.y, pLed->m_vVel.y);
    EXPECT_EQ(0u, pLed->m_dwFlags);
    EXPECT_EQ(10.0f, pLed->m_fSize);
    // 0xFF0000FF half way to 0xFFFFFF00.
    EXPECT_EQ(0xFF7F7F7Fu, pLed->m_Color);
    EXPECT_EQ(0.5f, pLed->m_vVel.z);
    EXPECT_EQ(0.0f, pLed->m_fWeight);
    EXPECT_EQ(0.25f, pLed->m_fLife);

    const TParticle* pThorns = RecordIn(PARTICLE_BOMB_THORNS);
    ASSERT_NE(nullptr, pThorns);
    EXPECT_EQ(pLed->m_vPos.x, pThorns->m_vPos.x);
    EXPECT_EQ(pLed->m_vVel.y, pThorns->m_vVel.y);
    EXPECT_EQ(2u, pThorns->m_dwFlags);
    EXPECT_EQ(30.0f, pThorns->m_fSize);
    // The colour channels are half of the bomb's own: 80, C0 and FE become 40, 60 and 7F. The
    // alpha is a low 0D.
    EXPECT_EQ(0x0D40607Fu, pThorns->m_Color);
    EXPECT_EQ(1.0f, pThorns->m_vVel.z);
    EXPECT_EQ(0.5f, pThorns->m_fWeight);
    EXPECT_EQ(0.25f, pThorns->m_fLife);
}

TEST_F(BombLightTest, ALitBombShowsTheSpecialColour)
{
    CPowderBall* pBomb = LitUpBomb();
    // An ordinary pop time makes the bomb lit just as the waiting value does.
    pBomb->m_fPopTime = 3.0f;
    pBomb->m_fGlow = 1.2f;
    EmitBombLightParticles(*pBomb);
    const TParticle* pLed = RecordIn(PARTICLE_BOMB_LED);
    ASSERT_NE(nullptr, pLed);
    EXPECT_EQ(1u, pLed->m_dwFlags);
    EXPECT_EQ(16.0f, pLed->m_fSize);
    // Palette entry 3 unchanged: the glow of 1.2 goes into the velocity's z and does not shift
    // this colour towards yellow.
    EXPECT_EQ(0xFFABCDEFu, pLed->m_Color);
    EXPECT_EQ(0.25f, pLed->m_fWeight);
    EXPECT_FLOAT_EQ(1.2f, pLed->m_vVel.z);
}

TEST_F(BombLightTest, AColourIndexOutsideThePlayerColoursTakesTheFirst)
{
    CPowderBall* pBomb = LitUpBomb();
    // With no glow nothing is mixed in, so the sprite shows the palette entry itself.
    pBomb->m_fGlow = 0.0f;
    for (const int nColorID : {-1, 4, 15, 16, 1000})
    {
        pBomb->m_nColorID = nColorID;
        // Each pass adds another sprite, and RecordIn reads the newest.
        EmitBombLightParticles(*pBomb);
        const TParticle* pLed = RecordIn(PARTICLE_BOMB_LED);
        ASSERT_NE(nullptr, pLed);
        EXPECT_EQ(0xFF102030u, pLed->m_Color) << nColorID;
    }
}

TEST_F(BombLightTest, AFullSliceSkipsThatFramesSprite)
{
    CPowderBall* pBomb = LitUpBomb();
    TParticleSlice& led = scene->m_pParticles->GetSlice(PARTICLE_BOMB_LED);
    // Moving the live end to the slice's limit makes it full without writing a single record, so
    // the one record found at the end is the thorns'.
    led.m_nLiveEnd = led.m_nFirst + static_cast<std::uint32_t>(led.m_nCapacity);
    const std::uint32_t nEmitted = led.m_nEmitted;
    EmitBombLightParticles(*pBomb);
    EXPECT_EQ(nEmitted, led.m_nEmitted);
    EXPECT_EQ(1u, scene->m_pParticles->GetSlice(PARTICLE_BOMB_THORNS).LiveCount()) << "the thorns still show";
    EXPECT_EQ(1u, records.m_Records.size());
}

TEST_F(BombLightTest, WithoutARecordBufferTheSpritesAreOnlyCounted)
{
    CPowderBall* pBomb = LitUpBomb();
    // Detached only after the LED was taken; the slice still counts its sprite, but nothing is
    // written.
    scene->m_pParticles->m_pRecords = nullptr;
    EmitBombLightParticles(*pBomb);
    EXPECT_EQ(1u, scene->m_pParticles->GetSlice(PARTICLE_BOMB_LED).LiveCount());
    EXPECT_TRUE(records.m_Records.empty());
}

TEST(ParticleSystemTest, ReserveOneTakesTheNextRecordOfItsSlice)
{
    CParticleSystem particles;
    const TParticleSlice& slice = particles.GetSlice(PARTICLE_BOMB_THORNS);
    EXPECT_EQ(static_cast<int>(slice.m_nFirst), particles.ReserveOne(PARTICLE_BOMB_THORNS));
    EXPECT_EQ(static_cast<int>(slice.m_nFirst) + 1, particles.ReserveOne(PARTICLE_BOMB_THORNS));
    EXPECT_EQ(2u, slice.LiveCount());
    EXPECT_EQ(2u, slice.m_nEmitted);
    // The type count is one past the last type, so both this and -1 are refused with -1, while a
    // full slice answers -2.
    EXPECT_EQ(-1, particles.ReserveOne(PARTICLE_TYPE_COUNT));
    EXPECT_EQ(-1, particles.ReserveOne(-1));
    const TParticleSlice& dummy = particles.GetSlice(PARTICLE_DUMMY);
    for (int i = 0; i < dummy.m_nCapacity; ++i)
        ASSERT_GE(particles.ReserveOne(PARTICLE_DUMMY), 0);
    EXPECT_EQ(-2, particles.ReserveOne(PARTICLE_DUMMY)) << "the slice's last record is taken too";
    // The refused request after the last free record must not be counted as emitted.
    EXPECT_EQ(static_cast<std::uint32_t>(dummy.m_nCapacity), dummy.m_nEmitted);
    EXPECT_NE(nullptr, particles.GetRecord(0)) << "the records live in the system's own buffer, headless too";
    EXPECT_EQ(nullptr, particles.GetRecord(-1));
    // Valid indices end one below the total capacity.
    EXPECT_EQ(nullptr, particles.GetRecord(particles.m_nTotalCapacity));
}

} // namespace
