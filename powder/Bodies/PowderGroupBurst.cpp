/*
 * Throws the particles of a bursting soft body, plays its sound and, unless the body is to be
 * kept, breaks it apart. CPowderGroup::Burst packs its four switches into a TBurstKind, and
 * PlanBurst measures the balls once to fix particle count, flags, speed cap, lives and push in a
 * TBurstPlan. Each particle then starts near a random triangle of a random powder ball and leaves
 * through the group's emitter, whose size, colour and owner are rewritten for each one thrown.
 * Measuring, throwing and sound all read the group's balls and powders, so they come before
 * BreakApart.
 */
#include "coreengine/math/FastTrig.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameLevelData.h"
#include "powder/Bodies/BurstParticleMath.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// The emitter of a burst.
constexpr std::uint32_t kBurstEmitterColor = 0xFFFFFFFFu;
constexpr float kEmitterSize = 6.0f;
constexpr float kEmitterSizeSpread = 4.0f;
constexpr float kEmitterWeight = 1.0f;
constexpr float kEmitterWeightSpread = 0.6f;
constexpr float kEmitterPosSpread = 10.0f;
constexpr float kEmitterVelSpread = 50.0f;

// How much a body bursts into: its size (a sum of circumferences) and its particle count (from its
// area). A count beyond any particle slice is cut back, so a corrupt radius cannot stall the burst.
constexpr float kCircumferenceScale = 0.01f;
// Equals 2/3 divided by pi, so a ball of radius r brings r x r x 2/3 particles: radius 10 has an
// area of 314.16 and gives 66.
constexpr float kParticlesPerArea = 0.21220659f;
constexpr float kMostParticles = 65536.0f;
constexpr int kFaintExplodeDivisor = 60;
constexpr int kExplodeDivisor = 6;
constexpr float kCoinExplodeSize = 30.0f;
constexpr float kExplodeSize = 80.0f;
constexpr float kSpecialBurstSize = 350.0f;
constexpr int kSpecialBurstFactor = 3;
constexpr float kPlayerBurstSize = 150.0f;
constexpr int kPlayerBurstFactor = 2;

// Particle flags of a burst (the particle types read them).
constexpr std::uint32_t kFlagsPlain = 4u;
// Already holds the bit of kFlagExplode (6 = 4 + 2), so in that game mode a plain burst carries it
// too.
constexpr std::uint32_t kFlagsPickupHunt = 6u;
constexpr std::uint32_t kFlagExplode = 2u;
constexpr std::uint32_t kFlagRing = 8u;
constexpr std::uint32_t kFlagBurst = 0x40u;
constexpr std::uint32_t kFlagTwoPlayers = 0x40000000u;
constexpr std::uint32_t kColorBits = 0xF0000000u;
constexpr int kTwoPlayers = 2;

constexpr float kSpeedCapPerSize = 25.0f;
constexpr float kSpeedCapBase = 300.0f;
constexpr float kLifeRange = 20.0f;
constexpr float kFirstLife = 3.0f;
constexpr float kRingLife = 1.0f;
constexpr float kFaintRingLife = 0.5f;
constexpr float kLifeSpreadShare = 0.5f;
constexpr float kRingPush = 10.0f;
constexpr float kExplodePush = 25.0f;
constexpr float kBallisticPush = 50.0f;
constexpr float kNoPush = 1e-6f;
constexpr float kShortestOffset = 1e-6f;

constexpr float kSmallBallRadius = 3.5f;
constexpr float kSizeShare = 0.5f;
constexpr float kCoinSizeScale = 0.7f;
constexpr float kParticleSizeScale = 1.5f;
constexpr float kParticleSizeSpreadScale = 0.75f;
constexpr float kVelocityShare = 0.25f;
constexpr float kSidewaysKick = 30.0f;
constexpr float kUpwardKick = 150.0f;
constexpr float kGlowBase = 0.25f;
constexpr float kGlowSpread = 0.75f;
// Leftover bodies burst grey, in two shades by their place in the group.
constexpr std::uint32_t kLeftoverGreyEven = 0xFFB4B4B4u;
constexpr std::uint32_t kLeftoverGreyOdd = 0xFFF0F0F0u;

constexpr int kAlternateExplodeSound = 81;
constexpr float kAlternateExplodeVolume = 0.9f;
constexpr float kAlternateExplodePitch = 1.4f;
constexpr float kCoinExplodePitch = 1.5f;
constexpr float kExplodePitchSpread = 0.6f;
constexpr int kExplodeSound = 8;
constexpr float kExplodePitch = 0.7f;
constexpr int kAlternateSound = 83;
constexpr int kPlainSound = 8;
constexpr float kPlainPitch = 1.0f;
constexpr float kPlainPitchSpread = 0.4f;

// The switches combine freely. bKeep acts twice: with bExplode it selects the ring form in
// PlanBurst, and in any case it makes Burst return before the body is broken apart.
struct TBurstKind
{
    bool bExplode;
    bool bAlternate;
    bool bKeep;
    bool bFaint;
};

struct TBurstPlan
{
    // The size of the body: the sum of circumferences x 0.01, grown for explosions and special bursts.
    float fSize;
    int nParticles;
    std::uint32_t dwFlags;
    // Limits only the velocity inherited from the body; push and kicks are added afterwards and
    // may exceed it.
    float fSpeedCap;
    float fFirstLife;
    float fLifeStep;
    float fPush;
};

// CreateEmitter leaves an existing emitter untouched, so these values are set here for a new and a
// reused one alike. Size and size spread are only starting values, replaced for each particle by
// ThrowBurstParticle.
void AimEmitter(CBaseEmitter& emitter)
{
    emitter.m_fSize = kEmitterSize;
    emitter.m_fSizeSpread = kEmitterSizeSpread;
    emitter.m_fWeight = kEmitterWeight;
    emitter.m_fWeightSpread = kEmitterWeightSpread;
    emitter.m_fStartAge = 0.0f;
    emitter.m_fPosSpread = kEmitterPosSpread;
    emitter.m_fVelSpread = kEmitterVelSpread;
}

int ParticleCountOfArea(float fArea)
{
    // Written as a negated comparison so that a NaN area also yields no particles.
    if (!(fArea > 0.0f))
        return 0;
    // The limit is applied while the value is still a float, because converting one beyond the int
    // range is undefined. It takes hold at an area of about 308,831. PlanBurst multiplies by 3 or
    // 2 afterwards, which still fits an int.
    return static_cast<int>(std::min(fArea * kParticlesPerArea, kMostParticles));
}

// The body's measure and the particle count, flags and push of this kind of burst.
TBurstPlan PlanBurst(const CPowderGroup& group, const CGameScene& scene, const TBurstKind& kind)
{
    float fSize = 0.0f;
    float fArea = 0.0f;
    for (const CBasicBall* pBall : group.m_Balls)
    {
        fSize += kPi * pBall->m_fRadius * kCircumferenceScale;
        fArea += kPi * pBall->m_fRadius * pBall->m_fRadius;
    }
    int n = ParticleCountOfArea(fArea);
    std::uint32_t dwFlags =
        scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ ? kFlagsPickupHunt : kFlagsPlain;
    if (kind.bExplode)
    {
        dwFlags |= kFlagExplode;
        if (kind.bFaint)
        {
            // Integer division: 66 particles shrink to 1, and anything below 60 leaves none, so a
            // small faint burst throws nothing.
            n /= kFaintExplodeDivisor;
        }
        else
        {
            // One ball of radius 10 goes from size 0.31 to 80.31 here, while its 66 particles drop
            // to 11.
            fSize += group.IsCoin() ? kCoinExplodeSize : kExplodeSize;
            n /= kExplodeDivisor;
        }
    }
    const std::uint32_t dwSpecial = GROUP_FLAG_OVERRIDE_COLOR | GROUP_FLAG_SPECIAL_BURST;
    // Both flags must be set; either one alone changes nothing.
    if ((group.m_dwFlags & dwSpecial) == dwSpecial)
    {
        fSize += kSpecialBurstSize;
        n *= kSpecialBurstFactor;
    }
    if (!group.HasOverrideColor() && scene.IsControllableGroup(&group))
    {
        fSize += kPlayerBurstSize;
        n *= kPlayerBurstFactor;
    }
    TBurstPlan plan{};
    // Floored at zero because BurstVelocity takes the square root of the size.
    plan.fSize = std::max(fSize, 0.0f);
    plan.nParticles = n;
    plan.dwFlags = dwFlags | kFlagBurst;
    // A size of 80.31 allows about 2308, a plain body of size 0.31 about 308.
    plan.fSpeedCap = kSpeedCapPerSize * plan.fSize + kSpeedCapBase;
    // Particle lives grow over the burst; a burst without particles has no step to divide out.
    plan.fLifeStep = n > 0 ? kLifeRange / static_cast<float>(n) : 0.0f;
    plan.fFirstLife = kFirstLife;
    plan.fPush = 0.0f;
    // An explosion that keeps its body forms a ring: with a step of zero all particles share one
    // short life instead of lives growing from 3 towards 23.
    if (kind.bExplode && kind.bKeep)
    {
        plan.dwFlags |= kFlagRing;
        plan.fLifeStep = 0.0f;
        plan.fFirstLife = kind.bFaint ? kFaintRingLife : kRingLife;
        plan.fPush = kRingPush;
    }
    else if (kind.bExplode)
    {
        plan.fPush = kExplodePush;
    }
    // Tested last because it replaces whichever push was chosen above, even the zero push of a
    // plain burst.
    if (group.m_bTalent11Used && group.IsDrobble())
        plan.fPush = kBallisticPush;
    return plan;
}

std::uint32_t ParticleFlags(std::uint32_t dwFlags, const CPowderBall& powder, const CGameScene& scene)
{
    // The top four bits are cleared before the colour bit goes in. kFlagTwoPlayers lies in the
    // same range, so it has to be set after this mask or it would be wiped.
    std::uint32_t dwResult = (dwFlags & ~kColorBits) | ParticleColorBit(powder.m_nColorID);
    if (scene.m_pLevelData && scene.m_pLevelData->m_nNumPlayers == kTwoPlayers)
        dwResult |= kFlagTwoPlayers;
    return dwResult;
}

std::uint32_t BurstColor(const CPowderGroup& group, const CPowderBall& powder,
                         const CBallAreaElement& element)
{
    if (powder.m_bLeftover && !group.IsCoin())
        return powder.m_nListIndex % 2 == 0 ? kLeftoverGreyEven : kLeftoverGreyOdd;
    return MeanElementColor(element, powder.IsBomb());
}

// Pushes the particle away from the point by up to the push.
void PushAwayFrom(D3DXVECTOR2& v, const D3DXVECTOR2& vPos, const D3DXVECTOR2& vFrom, float fPush)
{
    const D3DXVECTOR2 d = vPos - vFrom;
    // The length test below keeps a particle sitting right on the point from dividing by zero; it
    // simply gets no push.
    const float fLength = std::sqrt(d.x * d.x + d.y * d.y);
    if (fLength > kShortestOffset)
        v += d * (DCR_GetRandomUnit() * fPush / fLength);
}

// A point near a triangle of the body (up to half a side beyond it), moving as its corners do.
struct TBurstPoint : TElementPoint
{
    D3DXVECTOR2 vTexCoord;
};

TBurstPoint PointNear(const CBallAreaElement& e)
{
    const float u1 = DCR_GetRandomUnit();
    const float u2 = DCR_GetRandomUnit();
    // w1 runs from -0.5 to 1.5, and the span of w2 shrinks as w1 grows, which keeps w1 + w2 at or
    // below 1. With u1 = 0.25 and u2 = 0.5 the weights are 0 and 0.25.
    const float w1 = 2.0f * u1 - 0.5f;
    const float w2 = u2 * (2.0f - 2.0f * u1) - 0.5f;
    const D3DXVECTOR2 vTexCoord =
        (e.m_pBall0->m_vTexCoord + e.m_pBall1->m_vTexCoord + e.m_pBall2->m_vTexCoord) / 3.0f;
    return TBurstPoint{ElementPointAt(e, w1, w2), vTexCoord};
}

D3DXVECTOR2 BurstVelocity(const TBurstPoint& point, const CPowderGroup& group, const CPowderBall& powder,
                          const TBurstPlan& plan)
{
    // Only a quarter of the body's own motion is passed on, and it is capped before anything else
    // is added.
    D3DXVECTOR2 v = ShortenedTo(point.vVel * kVelocityShare, plan.fSpeedCap);
    if (plan.fPush > kNoPush)
    {
        // Grows with the root of the size: an explosion of size 80.31 pushes by up to 25 x 8.96 =
        // 224. It is applied from the group's centre and again from the powder ball's, so the two
        // can add up to twice that.
        const float fPush = plan.fPush * std::sqrt(plan.fSize);
        PushAwayFrom(v, point.vPos, group.m_vCentre, fPush);
        PushAwayFrom(v, point.vPos, powder.m_vCenter, fPush);
    }
    const float fAngle = kTwoPi * DCR_GetRandomUnit();
    v.x += kSidewaysKick * FastCos(fAngle);
    // The absolute value keeps the y kick from ever being negative, while the x kick goes either
    // way.
    v.y += kUpwardKick * std::fabs(FastSin(fAngle));
    return v;
}

void CountBurstParticle(CGameScene& scene, const CPowderBall& powder)
{
    // The total counts every colour. The per-player array is touched only for a player colour
    // index, which guards its bounds.
    ++scene.m_nBurstParticles;
    if (IsPlayerColorIndex(powder.m_nColorID))
        ++scene.m_anBurstParticles[powder.m_nColorID];
}

// One particle from a triangle of a random powder ball of the group.
void ThrowBurstParticle(CPowderGroup& group, CGameScene& scene, CBaseEmitter& emitter, const TBurstPlan& plan)
{
    const unsigned nPowders = static_cast<unsigned>(group.m_Powders.GetSize());
    CPowderBall& powder = *group.m_Powders[static_cast<int>(DCR_GetRangedInteger(nPowders))];
    const unsigned nElements = static_cast<unsigned>(powder.m_Elements.GetSize());
    // A powder ball without triangles uses up its turn, so a burst may throw fewer particles than
    // planned.
    if (nElements == 0)
        return;
    const CBallAreaElement& e = *powder.m_Elements[static_cast<int>(DCR_GetRangedInteger(nElements))];
    const TBurstPoint point = PointNear(e);
    // Halves the distance to radius 3.5, evening out large and small balls: 10 becomes 6.75 and
    // 1.5 becomes 2.5.
    float fSize = (point.fMeanRadius - kSmallBallRadius) * kSizeShare + kSmallBallRadius;
    if (group.IsCoin())
        fSize *= kCoinSizeScale;
    emitter.m_fSize = kParticleSizeScale * fSize;
    emitter.m_fSizeSpread = kParticleSizeSpreadScale * fSize;
    const std::uint32_t dwColor = BurstColor(group, powder, e);
    const D3DXVECTOR2 v = BurstVelocity(point, group, powder, plan);
    // Colour and owner reach the particle through the emitter's fields, not as arguments, so they
    // must be set before EmitParticle2D.
    emitter.m_Color = dwColor;
    emitter.m_pOwner = &powder;
    const std::uint32_t dwFlags = ParticleFlags(plan.dwFlags, powder, scene);
    CountBurstParticle(scene, powder);
    const float afAxis[3] = {point.vTexCoord.x, point.vTexCoord.y, 0.0f};
    const int nIndex = emitter.EmitParticle2D(point.vPos, v, dwFlags, afAxis);
    // The z velocity is no part of the 2D throw, so it carries a random value from 0.25 to 1. It
    // can only be written once the record exists, and the lookup may find none.
    if (TParticle* pParticle = scene.m_pParticles ? scene.m_pParticles->GetRecord(nIndex) : nullptr)
        pParticle->m_vVel.z = kGlowBase + kGlowSpread * DCR_GetRandomUnit();
}

void ThrowBurstParticles(CPowderGroup& group, CGameScene& scene, CBaseEmitter& emitter,
                         const TBurstPlan& plan)
{
    float fLife = plan.fFirstLife;
    for (int i = 0; i < plan.nParticles; ++i)
    {
        // With 66 particles the step is 0.303, so lives run from 3 to about 22.7, each with a
        // spread of half its length.
        emitter.m_fLife = fLife;
        emitter.m_fLifeSpread = kLifeSpreadShare * fLife;
        fLife += plan.fLifeStep;
        ThrowBurstParticle(group, scene, emitter, plan);
    }
}

float Pitch(float fBase, float fSpread)
{
    return fBase + fSpread * DCR_GetRandomUnit();
}

void PlayBurstSound(const CPowderGroup& group, const TBurstKind& kind)
{
    // Relies on Burst having turned away a group without powder balls.
    const CPowderBall& first = *group.m_Powders[0];
    // A lone bomb without a pop sound stays silent. In a larger group the first ball's pop sound
    // matters only to an ordinary explosion, which plays nothing when it is 0.
    const bool bSilentBomb = group.m_Powders.GetSize() == 1 && first.IsBomb() && first.m_nPopSound == 0;
    if (kind.bFaint || bSilentBomb)
        return;
    if (kind.bExplode && kind.bAlternate)
        PlaySceneSound(kAlternateExplodeSound, kAlternateExplodeVolume,
                       Pitch(kAlternateExplodePitch, kExplodePitchSpread));
    else if (kind.bExplode && group.IsCoin())
        PlaySceneSound(kAlternateExplodeSound, kAlternateExplodeVolume,
                       Pitch(kCoinExplodePitch, kExplodePitchSpread));
    else if (kind.bExplode && first.m_nPopSound != 0)
        PlaySceneSound(kExplodeSound, 1.0f, Pitch(kExplodePitch, kExplodePitchSpread));
    else if (!kind.bExplode)
        PlaySceneSound(kind.bAlternate ? kAlternateSound : kPlainSound, 1.0f,
                       Pitch(kPlainPitch, kPlainPitchSpread));
}
} // namespace

void CPowderGroup::Burst(int bExplode, int bAlternate, int bKeep, int bFaint)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || pScene->m_bEditMode || m_Powders.IsEmpty())
        return;
    const TBurstKind kind{bExplode != 0, bAlternate != 0, bKeep != 0, bFaint != 0};
    CreateEmitter(kBurstEmitterColor);
    if (m_pEmitter)
        AimEmitter(*m_pEmitter);
    // The list indices below must be fresh before throwing, since BurstColor picks the grey of a
    // leftover ball by whether its index is even.
    const TBurstPlan plan = PlanBurst(*this, *pScene, kind);
    for (int i = 0; i < m_Powders.GetSize(); ++i)
        m_Powders[i]->m_nListIndex = i;
    // Without a particle system there is no emitter to throw through.
    if (m_pEmitter)
        ThrowBurstParticles(*this, *pScene, *m_pEmitter, plan);
    PlayBurstSound(*this, kind);
    if (kind.bKeep)
        return;
    const TGameSetup& setup = pScene->m_Setup;
    m_fStateTime = 0.0f;
    m_fNextSpinSound = 0.0f;
    // The fall time grows with the root of the powder count, so four times the powder balls only
    // double the size-dependent part.
    m_fStateDuration = setup.fPowderExplodeFallTime +
                       setup.fPowderExplodeFallTimeSizeEffect * std::sqrt(static_cast<float>(m_dwNumPowders));
    BreakApart();
}
