#pragma once

// What the booted game's overlays show in play, as the tests look at it: the glyphs that ride on a
// temporary sprite, and the round target whose icon carries a count.

#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleOwners.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Effects/ParticleTypes.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

#include <functional>
#include <vector>

namespace wiring_test
{

// The live glyphs of the text slice whose owner is the given one (any owner for null).
inline std::vector<TParticle*> GlyphsRidingOn(CParticleSystem& particles, const IParticleTimedOwner* pOwner)
{
    std::vector<TParticle*> glyphs;
    const CBaseParticleType& text = particles.GetSlice(PARTICLE_TEXT);
    for (std::uint32_t i = text.m_nFirst; i < text.m_nLiveEnd; ++i)
    {
        TParticle* p = particles.GetRecord(static_cast<int>(i));
        const IParticleTimedOwner* pRider = ParticleTimedOwner(p->m_nOwner);
        if (pRider && (!pOwner || pRider == pOwner))
            glyphs.push_back(p);
    }
    return glyphs;
}

// The first target of the current round that shows how many are still missing ("x3").
inline CRoundTarget* CountedTarget(CGameScene& scene)
{
    CGameRound* pRound = scene.m_pCurrentRound;
    for (int i = 0; pRound && i < pRound->m_Targets.GetSize(); ++i)
    {
        if (pRound->m_Targets[i].m_nCount - pRound->m_Targets[i].m_nProgress > 1)
            return &pRound->m_Targets[i];
    }
    return nullptr;
}

// Plays (one update and frame per call of runFrame: the frame shows the targets that are due) until the
// counted target shows its icon, for at most ten seconds of play; that target, or null.
inline CRoundTarget* PlayUntilTheCountShows(CGameScene& scene, const std::function<void()>& runFrame)
{
    constexpr int kMostUpdates = 600;
    for (int i = 0; i < kMostUpdates; ++i)
    {
        // The round starts after the level's first updates.
        CRoundTarget* pTarget = CountedTarget(scene);
        if (pTarget && pTarget->HasSprite())
            return pTarget;
        runFrame();
    }
    return nullptr;
}

} // namespace wiring_test
