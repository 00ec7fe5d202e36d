// Particles made by emitters in a headless scene: where single emissions put a particle and how fast,
// streamers asked for by confetti, refusals that still use their random numbers, continuous emission
// against a full slice, and the short updates of glyphs and streaks.

#include "SceneFixture.h"
#include "coreengine/math/Random.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ConfettiRibbon.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "testkit/game/RecordingParticleEmission.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Each test puts an emitter from Emitter() into the fixture's scene, fires it or lets the particle
// system run it, then reads the result back from the records, the slice's counters or the random
// generator's state. Slice() and Record() return references into the live system, so a slice
// fetched before an emission shows the new counters after it. A value needed for comparison has to
// be copied first.
class ParticleEmissionTest : public SceneTest
{
protected:
    CParticleSystem& Particles() { return *scene->m_pParticles; }
    // Dereferences what GetRecord returns, which is null for an index outside the buffer. Check
    // that an emission gave an index of zero or more before passing it here.
    TParticle& Record(int nIndex) { return *Particles().GetRecord(nIndex); }
    const CBaseParticleType& Slice(int nType) { return Particles().GetSlice(nType); }

    // An emitter into the slice without spreads of size, weight and life.
    static CBaseEmitter Emitter(int nType)
    {
        CBaseEmitter emitter;
        emitter.m_nType = static_cast<std::uint32_t>(nType);
        emitter.m_fSize = 2.0f;
        emitter.m_fWeight = 1.0f;
        emitter.m_fLife = 5.0f;
        return emitter;
    }
};

float Length(const D3DXVECTOR3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// How many numbers the free generator gave between two of its states (at most a few hundred).
int DrawsBetween(RandomSeeds from, RandomSeeds to)
{
    // Replays a copy of the generator, so counting does not disturb the real one. The states are
    // compared before each draw, so equal states give 0. A state not met within 1000 looks gives
    // -1, which no expected count matches.
    CMultiplyWithCarry generator(from);
    for (int n = 0; n < 1000; ++n)
    {
        if (generator.GetSeeds() == to)
            return n;
        generator.Next32();
    }
    return -1;
}

TEST_F(ParticleEmissionTest, AnEmissionMovesPositionAndVelocityAlongOneRandomDirection)
{
    CBaseEmitter emitter = Emitter(PARTICLE_CONFETTI);
    emitter.m_fPosSpread = 3.0f;
    emitter.m_fVelSpread = 5.0f;
    const D3DXVECTOR3 vPos(100.0f, 200.0f, 0.0f);
    const D3DXVECTOR3 vVel(10.0f, 0.0f, 0.0f);
    for (int i = 0; i < 20; ++i)
    {
        const int nIndex = emitter.EmitParticle(vPos, vVel, D3DXVECTOR3(0.0f, 0.0f, 1.0f), 0);
        ASSERT_GE(nIndex, 0);
        const TParticle& p = Record(nIndex);
        // Dividing out each spread leaves the bare direction: an offset of (3, 0, 0) and a
        // velocity change of (5, 0, 0) both become (1, 0, 0). The tolerance covers the rounding
        // from adding small offsets to coordinates as large as 200.
        const D3DXVECTOR3 dPos = (p.m_vPos - vPos) * (1.0f / 3.0f);
        const D3DXVECTOR3 dVel = (p.m_vVel - vVel) * (1.0f / 5.0f);
        EXPECT_NEAR(1.0f, Length(dPos), 1e-4f) << "the offset is a unit direction times the spread";
        EXPECT_NEAR(0.0f, Length(dPos - dVel), 1e-4f) << "the same direction for both";
        EXPECT_EQ(D3DXVECTOR3(0.0f, 0.0f, 1.0f), p.m_vAxis);
    }
}

TEST_F(ParticleEmissionTest, ConfettiThatAskForAStreamerGetOneAndAtLeastItsSpeed)
{
    struct TCase
    {
        const char* what;
        D3DXVECTOR3 vVel;
        std::uint32_t dwFlags;
        D3DXVECTOR3 vExpected;
        bool bRibbon;
    };
    const TCase cases[] = {
        {"slow: sped up to 800 along its way",
         {10.0f, 0.0f, 0.0f},
         kConfettiRibbonFlag,
         {800.0f, 0.0f, 0.0f},
         true},
        {"fast: kept", {0.0f, 1000.0f, 0.0f}, kConfettiRibbonFlag, {0.0f, 1000.0f, 0.0f}, true},
        {"at rest: stays at rest", {0.0f, 0.0f, 0.0f}, kConfettiRibbonFlag, {0.0f, 0.0f, 0.0f}, true},
        {"no streamer asked: kept", {10.0f, 0.0f, 0.0f}, 0u, {10.0f, 0.0f, 0.0f}, false},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CBaseEmitter emitter = Emitter(PARTICLE_CONFETTI);
        // Streamers of earlier cases stay in the scene, so a case checks how much the list grows
        // and not its size. The last case starts with three and must leave three.
        const int nRibbons = scene->m_Ribbons.GetSize();
        const int nIndex =
            emitter.EmitParticle(D3DXVECTOR3(), c.vVel, D3DXVECTOR3(1.0f, 0.0f, 0.0f), c.dwFlags);
        ASSERT_GE(nIndex, 0);
        const TParticle& p = Record(nIndex);
        EXPECT_EQ(c.vExpected, p.m_vVel);
        // A piece with a streamer lives 20 instead of the 5 that Emitter() sets.
        EXPECT_EQ(c.bRibbon ? 20.0f : 5.0f, p.m_fLife);
        CConfettiRibbon* pRibbon = ParticleRibbonOwner(p.m_nOwner);
        EXPECT_EQ(c.bRibbon, pRibbon != nullptr);
        EXPECT_EQ(nRibbons + (c.bRibbon ? 1 : 0), scene->m_Ribbons.GetSize());
        if (pRibbon)
        {
            EXPECT_EQ(nIndex, pRibbon->m_nParticle);
            // A new streamer goes to the end of the list.
            EXPECT_EQ(pRibbon, scene->m_Ribbons[scene->m_Ribbons.GetSize() - 1]);
        }
    }
    // Clearing the slice takes the streamers with their pieces.
    Particles().ClearParticles(PARTICLE_CONFETTI);
    EXPECT_TRUE(scene->m_Ribbons.IsEmpty());
}

TEST_F(ParticleEmissionTest, ARefusedEmissionStillDrawsItsDirections)
{
    const D3DXVECTOR3 vNone;
    CBaseEmitter emitter = Emitter(PARTICLE_SCORE);
    // Taken right before the emission, because any other draw in between would be counted too.
    RandomSeeds before = DCR_GetRandomSeeds();
    ASSERT_GE(emitter.EmitParticle(vNone, vNone, vNone, 0), 0);
    // Two directions and a fresh axis for the zero one, then weight, size and life of the record.
    EXPECT_EQ(9, DrawsBetween(before, DCR_GetRandomSeeds()));
    const int nRefused = 6;

    const CBaseParticleType& score = Slice(PARTICLE_SCORE);
    // A reservation cannot take the last record, so filling the slice needs two steps. With 100
    // free records this reserves 99, and the single allocation below takes the one left.
    ASSERT_GE(
        Particles().ReserveParticles(PARTICLE_SCORE, static_cast<int>(score.m_nEnd - score.m_nLiveEnd) - 1),
        0);
    ASSERT_GE(Particles().AllocateParticle(PARTICLE_SCORE), 0);
    before = DCR_GetRandomSeeds();
    EXPECT_EQ(kParticleSliceFull, emitter.EmitParticle(vNone, vNone, vNone, 0));
    // Six of the nine draws come before the record is asked for; the three for weight, size and
    // life are drawn only once there is one. Moving the check for room ahead of the directions
    // would shift every later random number.
    EXPECT_EQ(nRefused, DrawsBetween(before, DCR_GetRandomSeeds()));

    // The count is one past the last valid type, so this refusal comes from the type and not from
    // a lack of room.
    emitter.m_nType = PARTICLE_TYPE_COUNT;
    before = DCR_GetRandomSeeds();
    EXPECT_EQ(kBadParticleType, emitter.EmitParticle(vNone, vNone, vNone, 0));
    EXPECT_EQ(nRefused, DrawsBetween(before, DCR_GetRandomSeeds()));
}

TEST_F(ParticleEmissionTest, EmittersTakeTheLastRecordThatReservationsLeave)
{
    const CBaseParticleType& text = Slice(PARTICLE_TEXT);
    const int nFree = text.m_nEnd - static_cast<int>(text.m_nLiveEnd);
    ASSERT_GE(Particles().ReserveParticles(PARTICLE_TEXT, nFree - 1), 0);
    EXPECT_EQ(kParticleSliceFull, Particles().ReserveParticles(PARTICLE_TEXT, 1));
    CBaseEmitter emitter = Emitter(PARTICLE_TEXT);
    // The reservation left one record free and a second one was refused, yet a single emission may
    // still use that record, the last index of the slice.
    EXPECT_EQ(text.m_nEnd - 1, emitter.EmitParticle3D(D3DXVECTOR3(), D3DXVECTOR3(), D3DXVECTOR3(), 0));
    EXPECT_EQ(kParticleSliceFull, emitter.EmitParticle3D(D3DXVECTOR3(), D3DXVECTOR3(), D3DXVECTOR3(), 0));
    EXPECT_EQ(static_cast<std::uint32_t>(text.m_nEnd), text.m_nLiveEnd);
}

TEST_F(ParticleEmissionTest, ContinuousEmissionKeepsTheRemainderAndGivesUpAtOnceOnAFullSlice)
{
    struct TCase
    {
        const char* what;
        float fAccum;
        bool bFull;
        int nMade;
        float fLeft;
    };
    // A particle is made only while more than one unit is due: 2.5 goes to 1.5, then 0.5, and
    // stops. On a full slice the whole units are dropped and the fraction stays. A float holds
    // 1000000.5 exactly, so the remainders can be compared without a tolerance.
    const TCase cases[] = {
        {"exactly one unit makes nothing", 1.0f, false, 0, 1.0f},
        {"two and a half make two", 2.5f, false, 2, 0.5f},
        {"a million due on a full slice", 1000000.5f, true, 0, 0.5f},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CRecordingParticleEmission shots;
        shots.m_bFull = c.bFull;
        Particles().m_pEmission = &shots;
        CBaseEmitter emitter = Emitter(PARTICLE_LIQUID);
        emitter.m_fAccum = c.fAccum;
        emitter.Update();
        // The recorder dies at the end of this pass of the loop, so the system must stop pointing
        // at it before then.
        Particles().m_pEmission = &Particles().GetEmission();
        // A refusal ends the step: one particle was asked for, not a million.
        EXPECT_EQ(c.bFull ? 1u : static_cast<std::size_t>(c.nMade), shots.m_Shots.size());
        EXPECT_EQ(c.fLeft, emitter.m_fAccum);
        for (const auto& shot : shots.m_Shots)
            EXPECT_EQ(D3DXVECTOR3(0.0f, 0.0f, 1.0f), shot.vAxis);
    }
}

TEST_F(ParticleEmissionTest, RegisteredEmittersRunOncePerUpdateUnlessTheirOwnerRanThem)
{
    CBaseEmitter trail = Emitter(PARTICLE_LIQUID);
    CBaseEmitter owned = Emitter(PARTICLE_LIQUID);
    // Ten and a half units per run.
    trail.m_fRate = owned.m_fRate = 10.5f / scene->m_fFrameStep;
    Particles().AddEmitter(&trail);
    Particles().AddEmitter(&owned);
    // The counter keeps running, so only its growth is compared. The half unit in the rate keeps
    // rounding in the division from changing the ten particles of a run.
    const std::uint32_t nBefore = Slice(PARTICLE_LIQUID).m_nEmitted;
    // Has to come before Update, which is then expected to skip this emitter. A second run would
    // start from the half unit left, 0.5 + 10.5 = 11, and make ten more particles, 30 in all
    // instead of 20.
    Particles().RunEmitter(owned);
    Particles().Update();
    // The owner's run made its particles; the update made the trail's and left the owned one alone.
    EXPECT_EQ(nBefore + 2u * 10u, Slice(PARTICLE_LIQUID).m_nEmitted);
    // The system was given pointers to two locals, so both are taken out before they go out of
    // scope.
    Particles().RemoveEmitter(&trail);
    Particles().RemoveEmitter(&owned);
}

TEST_F(ParticleEmissionTest, AGlyphSurvivesItsFirstUpdateAndAStreakIsDrawnOnce)
{
    CBaseEmitter glyphs = Emitter(PARTICLE_TEXT);
    // With no life at all, the glyph would be gone before it was ever drawn if the first update
    // already removed it.
    glyphs.m_fLife = 0.0f;
    ASSERT_GE(glyphs.EmitParticle3D(D3DXVECTOR3(), D3DXVECTOR3(), D3DXVECTOR3(), 0xFF000000u), 0);
    const int nStreak = Particles().ReserveParticles(PARTICLE_GLOW, 1);
    ASSERT_GE(nStreak, 0);
    TParticle& streak = Record(nStreak);
    // A reservation only hands out the record and fills in nothing, so it is reset before the
    // fields that matter are set.
    streak = TParticle();
    // Far longer than two updates, so the streak's disappearance in the second one cannot come
    // from its age.
    streak.m_fLife = 1000.0f;
    streak.m_dwFlags = 0xFF000000u | 0x1u;

    // One row per update, with the text slice's draw count first and the glow slice's second.
    const std::uint32_t expected[][2] = {{1, 1}, {0, 0}};
    for (const auto& counts : expected)
    {
        Particles().Update();
        Particles().FillVertexBuffers();
        EXPECT_EQ(counts[0], Slice(PARTICLE_TEXT).m_nDrawCount);
        EXPECT_EQ(counts[1], Slice(PARTICLE_GLOW).m_nDrawCount);
    }
}

} // namespace
