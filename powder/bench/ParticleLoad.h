#pragma once

#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"

#include <algorithm>

class CGameScene;

// The particle loads the benchmarks put on a level: the typical one of a busy moment and records of
// each kind spread over the level (drawn from the free generator).
inline constexpr int kTypicalDrops = 3000;
inline constexpr int kTypicalConfetti = 8000;
inline constexpr int kTypicalStreaks = 2000;

// A confetti piece flying over the level, fluttering, a tenth of them at rest; not spent for a long
// time.
TParticle MakeConfettiPiece(const CGameScene& scene);
// A drop over the level, falling, shrinking away at the end of its long life.
TParticle MakeDrop(const CGameScene& scene);
// A streak over the level, stretched along a fast velocity.
TParticle MakeStreak(const CGameScene& scene);

// Appends up to n records of the maker to the slice, as far as reservations take them.
template <typename Make> void FillParticleSlice(CParticleSystem& particles, int nType, int n, Make make)
{
    const CBaseParticleType& slice = particles.GetSlice(nType);
    const int nTaken = std::min(n, slice.m_nEnd - static_cast<int>(slice.m_nLiveEnd) - 1);
    if (nTaken <= 0)
        return;
    const int nFirst = particles.ReserveParticles(nType, nTaken);
    for (int i = 0; nFirst >= 0 && i < nTaken; ++i)
        *particles.GetRecord(nFirst + i) = make();
}
