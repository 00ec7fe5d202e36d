// The short per-step updates of the particle types; the liquid and confetti simulations come with
// those effects.
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Effects/ParticleTypes.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cmath>

namespace
{
// The low flag bits have a meaning per type: this one and kTextSeen are the same bit, as are
// kFixedAlpha and kNoPush. The top byte is taken by the base alpha.
constexpr std::uint32_t kStreakOneStep = 0x1u;
constexpr std::uint32_t kTextSeen = 0x1u;
constexpr std::uint32_t kFixedAlpha = 0x2u;
constexpr std::uint32_t kNoPush = 0x2u;
constexpr float kStreakDrift = 0.05f;
// The last stretch of life over which a streak fades. CGlowParticles::Update multiplies by 4, its
// inverse, so the two must change together.
constexpr float kStreakFade = 0.25f;
constexpr float kDetachedFade = 0.5f;
constexpr float kGlyphFadeIn = 10.0f;
constexpr float kScorePushStrength = 100.0f;
constexpr float kScoreDrag = 20.0f;
constexpr float kScoreTouch = 0.01f;

// The alpha a record fades from, kept apart from m_Color so that each step starts from the full
// value and not from the last faded one.
std::uint32_t BaseAlpha(const TParticle& p)
{
    return p.m_dwFlags >> 24;
}

// The cap keeps the shift in range: 256 would otherwise wrap round to a fully transparent 0.
void SetAlpha(TParticle& p, std::uint32_t alpha)
{
    p.m_Color = (p.m_Color & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
}

// Changes the velocities of both records by opposite forces, each divided by its own weight, so
// weights must not be zero. The axes are tested separately.
void PushApart(TParticle& p, TParticle& q, float T)
{
    float dx = p.m_vPos.x - q.m_vPos.x;
    float dy = p.m_vPos.y - q.m_vPos.y;
    // Records at the same spot give no direction to push in, so p is moved by one unit on each
    // axis first.
    if (std::fabs(dx) < kScoreTouch && std::fabs(dy) < kScoreTouch)
    {
        p.m_vPos.x += 1.0f;
        p.m_vPos.y += 1.0f;
        dx = p.m_vPos.x - q.m_vPos.x;
        dy = p.m_vPos.y - q.m_vPos.y;
    }
    const float s = p.m_fSize + q.m_fSize;
    if (std::fabs(dx) > kScoreTouch && std::fabs(dx) < s)
    {
        // The force grows with the overlap and takes the sign of dx. With s = 5 and dx = -4 it is
        // (5 - 4) * 100 / 4 * -4 = -100, sending p left and q right.
        const float f = (s - std::fabs(dx)) * kScorePushStrength / std::fabs(dx) * dx;
        p.m_vVel.x += f / p.m_fWeight * T;
        q.m_vVel.x -= f / q.m_fWeight * T;
    }
    const float sy = 0.1f * s;
    if (std::fabs(dy) > kScoreTouch && std::fabs(dy) < sy)
    {
        const float f = (sy - std::fabs(dy)) * kScorePushStrength / std::fabs(dy) * dy;
        p.m_vVel.y += f / p.m_fWeight * T;
        q.m_vVel.y -= f / q.m_fWeight * T;
    }
}
} // namespace

float GetParticleStepTime()
{
    return gGlobalPointerToScene ? gGlobalPointerToScene->GetStepTime() : 0.0f;
}

// Detaches the text records before retiring the owner; without a particle system only the retiring
// is left to do.
void ReleaseParticleTimedOwner(IParticleTimedOwner* pOwner)
{
    if (gGlobalParticleSystem)
        gGlobalParticleSystem->DetachOwner(PARTICLE_TEXT, pOwner);
    RetireParticleOwner(pOwner);
}

void CScoreParticleType::Update()
{
    const float T = GetParticleStepTime();
    CParticleSystem& system = *m_pSystem;
    // Each pair is met once, as j starts after i, and all pushes are done before the loop below
    // moves anything by its velocity.
    for (std::uint32_t i = m_nFirst; i < m_nLiveEnd; ++i)
    {
        TParticle& p = *system.GetRecord(static_cast<int>(i));
        if (p.m_dwFlags & kNoPush)
            continue;
        for (std::uint32_t j = i + 1; j < m_nLiveEnd; ++j)
        {
            TParticle& q = *system.GetRecord(static_cast<int>(j));
            if (!(q.m_dwFlags & kNoPush))
                PushApart(p, q, T);
        }
    }
    std::uint32_t i = m_nFirst;
    while (i < m_nLiveEnd)
    {
        TParticle& p = *system.GetRecord(static_cast<int>(i));
        // With weight 10 and a step of 0.01, the drag takes 20 / 10 * 0.01 = 2% of the velocity.
        p.m_vVel.x -= p.m_vVel.x * kScoreDrag / p.m_fWeight * T;
        p.m_vVel.y -= p.m_vVel.y * kScoreDrag / p.m_fWeight * T;
        p.m_vPos.x += p.m_vVel.x * T;
        p.m_vPos.y += p.m_vVel.y * T;
        if (p.m_fLife < 0.0f)
        {
            system.KillParticle(m_nIndex, static_cast<int>(i));
            // The index stays, as the slot must be looked at again; the loop counts on the removal
            // lowering m_nLiveEnd. The other updates do the same.
            continue;
        }
        ++i;
    }
}

void CTextParticleType::Update()
{
    const float T = GetParticleStepTime();
    CParticleSystem& system = *m_pSystem;
    std::uint32_t i = m_nFirst;
    while (i < m_nLiveEnd)
    {
        TParticle& p = *system.GetRecord(static_cast<int>(i));
        p.m_vPos.x += p.m_vVel.x * T;
        p.m_vPos.y += p.m_vVel.y * T;
        float d = kDetachedFade;
        // While an owner is found its clock replaces the record's own life each step; a detached
        // record counts down by itself from the last value.
        if (const IParticleTimedOwner* pOwner = ParticleTimedOwner(p.m_nOwner))
        {
            p.m_fLife = pOwner->GetRemainingTime();
            d = pOwner->GetFadeTime();
        }
        const float e = d > 0.0f ? 1.0f / d : 0.0f;
        p.m_fLife -= T;
        p.m_fAge += T;
        if (!(p.m_dwFlags & kFixedAlpha))
        {
            float a = static_cast<float>(BaseAlpha(p));
            // Fades over the last d of life: with d = 0.5, 0.2 left and a base of 200, the result
            // is 0.2 * 2 * 200 = 80. The fade-in over the first 0.1 of age multiplies this.
            if (d > p.m_fLife)
                a = std::max(0.0f, p.m_fLife * e * a);
            SetAlpha(p, static_cast<std::uint32_t>(std::min(1.0f, p.m_fAge * kGlyphFadeIn) * a));
        }
        // The seen flag is set further down, so a glyph outlives its first update even if its time
        // has already run out.
        if (p.m_fLife < 0.0f && (p.m_dwFlags & kTextSeen))
        {
            system.RemoveParticleOrdered(m_nIndex, static_cast<int>(i));
            continue;
        }
        p.m_dwFlags |= kTextSeen;
        ++i;
    }
}

void CGlowParticles::Update()
{
    const float T = GetParticleStepTime();
    CParticleSystem& system = *m_pSystem;
    std::uint32_t i = m_nFirst;
    while (i < m_nLiveEnd)
    {
        TParticle& p = *system.GetRecord(static_cast<int>(i));
        p.m_vPos.x += p.m_vVel.x * T * kStreakDrift;
        p.m_vPos.y += p.m_vVel.y * T * kStreakDrift;
        p.m_fLife -= T;
        p.m_fAge += T;
        const std::uint32_t base = BaseAlpha(p);
        SetAlpha(p, p.m_fLife < kStreakFade ? static_cast<std::uint32_t>(
                                                  std::max(0.0f, static_cast<float>(base) * p.m_fLife * 4.0f))
                                            : base);
        if (p.m_fLife < 0.0f)
        {
            system.KillParticle(m_nIndex, static_cast<int>(i));
            continue;
        }
        // A one-step streak is marked as expired only after the test above, so it stays for this
        // step and goes at the next. Clearing the flags also clears the base alpha, but m_Color
        // has been set by then.
        if (p.m_dwFlags & kStreakOneStep)
        {
            p.m_dwFlags = 0;
            p.m_fLife = -1.0f;
        }
        ++i;
    }
}

void CSparkleParticles::Update()
{
    const float T = GetParticleStepTime();
    CParticleSystem& system = *m_pSystem;
    std::uint32_t i = m_nFirst;
    while (i < m_nLiveEnd)
    {
        TParticle& p = *system.GetRecord(static_cast<int>(i));
        // The test uses the life before this step: with 0.01 left and a step of 0.02 the sparkle
        // stays at -0.01 and is removed by the next update.
        const float fLifeBefore = p.m_fLife;
        p.m_fLife -= T;
        p.m_fAge += T;
        if (fLifeBefore < 0.0f)
        {
            system.KillParticle(m_nIndex, static_cast<int>(i));
            continue;
        }
        ++i;
    }
}
