// A particle system made after another takes the records the last one left, cleared only where it
// wrote them: emission relies on records that were never live being all zero.
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

void Scribble(CParticleSystem& system, int nFirst, int nCount)
{
    std::memset(static_cast<void*>(system.GetRecords() + nFirst), 0xAB,
                static_cast<std::size_t>(nCount) * sizeof(TParticle));
}

// Records whose bytes are not all zero.
int DirtyRecords(const CParticleSystem& system)
{
    int nDirty = 0;
    const auto* pBytes = reinterpret_cast<const unsigned char*>(system.GetRecords());
    for (int i = 0; i < system.m_nAllocated; ++i)
    {
        const unsigned char* pRecord = pBytes + static_cast<std::size_t>(i) * sizeof(TParticle);
        for (std::size_t b = 0; b < sizeof(TParticle); ++b)
        {
            if (pRecord[b] != 0)
            {
                ++nDirty;
                break;
            }
        }
    }
    return nDirty;
}

// Records written by single allocations, by a reservation partly returned, by a slice emptied and by
// a live end set from outside (as a benchmark restores one).
TEST(ParticleRecordReuse, ASystemMadeAfterAnotherFindsEveryRecordZero)
{
    std::uintptr_t nFirstRecords = 0;
    {
        CParticleSystem first;
        ASSERT_NE(nullptr, first.GetRecords());
        nFirstRecords = reinterpret_cast<std::uintptr_t>(first.GetRecords());
        for (int k = 0; k < 3; ++k)
            Scribble(first, first.AllocateParticle(PARTICLE_JELLY), 1);
        const int nReserved = first.ReserveParticles(PARTICLE_SCORE, 40);
        ASSERT_GE(nReserved, 0);
        Scribble(first, nReserved, 40);
        ASSERT_EQ(1, first.ReturnParticles(PARTICLE_SCORE, 30));
        const int nLiquid = first.ReserveParticles(PARTICLE_LIQUID, 12);
        ASSERT_GE(nLiquid, 0);
        Scribble(first, nLiquid, 12);
        first.ClearParticles(PARTICLE_LIQUID);
        CBaseParticleType& glow = first.GetSlice(PARTICLE_GLOW);
        glow.m_nLiveEnd = glow.m_nFirst + 7;
        Scribble(first, static_cast<int>(glow.m_nFirst), 7);
        ASSERT_EQ(3 + 40 + 12 + 7, DirtyRecords(first));
    }
    CParticleSystem second;
    ASSERT_EQ(nFirstRecords, reinterpret_cast<std::uintptr_t>(second.GetRecords()))
        << "the records are taken over";
    EXPECT_EQ(0, DirtyRecords(second));
}

} // namespace
