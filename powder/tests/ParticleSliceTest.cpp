// The particle buffer's slices at their limits: what a reservation, a single allocation and a return
// give back when they do not fit, and that the records handed out always lie inside their own slice.
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>

namespace
{

// The test framework builds a new fixture for each test, so the particle system starts with empty
// slices every time. Slice() returns a reference to the live slice, so its counters follow later
// calls.
class ParticleSliceTest : public ::testing::Test
{
protected:
    CParticleSystem particles;

    const CBaseParticleType& Slice(int nType) const { return particles.GetSlice(nType); }
};

// Counts that stand for the slice's own size.
constexpr int kUntouched = -1;
// This and the next constant are resolved by Asked(). They stay clear of -1, which the table asks
// for as a real negative count.
constexpr int kWholeSlice = -100;
constexpr int kAllButTheLast = -101;

struct TReserveCase
{
    const char* pszName;
    int nType;
    // Records left free before the reservation is asked for (kUntouched: none taken).
    int nLeftFree;
    int nAsked;
    // Zero stands for success only, since the index returned depends on where the slice lies; a
    // negative value is the exact code expected.
    int nResult;
};

// The last record of a slice is never taken by a reservation.
constexpr TReserveCase kReservations[] = {
    {"nothing from an empty slice", PARTICLE_JELLY, kUntouched, 0, 0},
    {"all but the last record", PARTICLE_JELLY, kUntouched, kAllButTheLast, 0},
    {"the whole slice", PARTICLE_JELLY, kUntouched, kWholeSlice, kParticleSliceFull},
    {"one more than fits", PARTICLE_SCORE, 3, 3, kParticleSliceFull},
    {"exactly what fits", PARTICLE_SCORE, 3, 2, 0},
    {"a negative count", PARTICLE_GLOW, kUntouched, -1, kParticleSliceFull},
    {"a count that would overflow", PARTICLE_GLOW, 7, INT_MAX, kParticleSliceFull},
    {"a type below the first", -1, kUntouched, 1, kBadParticleType},
    {"a type past the last", PARTICLE_TYPE_COUNT, kUntouched, 1, kBadParticleType},
};

int Asked(int nAsked, int nCapacity)
{
    if (nAsked == kWholeSlice)
        return nCapacity;
    return nAsked == kAllButTheLast ? nCapacity - 1 : nAsked;
}

TEST_F(ParticleSliceTest, ReservationsThatDoNotFitAreRefusedAndChangeNothing)
{
    for (const TReserveCase& c : kReservations)
    {
        SCOPED_TRACE(c.pszName);
        // A system of its own for each case, so records taken by one case do not reduce the room
        // of the next.
        CParticleSystem system;
        // Guards each slice lookup below, because two cases use types that have no slice.
        const bool bType = c.nType >= 0 && c.nType < PARTICLE_TYPE_COUNT;
        const int nCapacity = bType ? system.GetSlice(c.nType).m_nCapacity : 0;
        if (bType && c.nLeftFree != kUntouched)
        {
            // Leaves exactly nLeftFree records. With 3 left, asking for 2 fits and keeps the last
            // one free, while asking for 3 is refused.
            ASSERT_GE(system.ReserveParticles(c.nType, nCapacity - c.nLeftFree), 0);
        }
        // Copied before the call, as a refusal must leave it unchanged and a success must return
        // it.
        const std::uint32_t nLiveEnd = bType ? system.GetSlice(c.nType).m_nLiveEnd : 0;
        const int nAsked = Asked(c.nAsked, nCapacity);
        const int nResult = system.ReserveParticles(c.nType, nAsked);
        if (c.nResult >= 0)
        {
            EXPECT_EQ(static_cast<int>(nLiveEnd), nResult) << "the first new record is the old live end";
        }
        else
        {
            EXPECT_EQ(c.nResult, nResult);
        }
        if (bType)
        {
            EXPECT_EQ(c.nResult >= 0 ? nLiveEnd + static_cast<std::uint32_t>(nAsked) : nLiveEnd,
                      system.GetSlice(c.nType).m_nLiveEnd);
            // Strictly below the end: whether granted or refused, a reservation leaves at least
            // one record free.
            EXPECT_LT(static_cast<int>(system.GetSlice(c.nType).m_nLiveEnd), system.GetSlice(c.nType).m_nEnd);
        }
    }
}

TEST_F(ParticleSliceTest, SingleAllocationsTakeTheLastRecordThenRefuse)
{
    const int nFirst = static_cast<int>(Slice(PARTICLE_JELLY).m_nFirst);
    const int nEnd = Slice(PARTICLE_JELLY).m_nEnd;
    ASSERT_GT(nEnd, nFirst);
    // The neighbour's first record must survive its neighbour filling up.
    TParticle* pNeighbour = particles.GetRecord(static_cast<int>(Slice(PARTICLE_SCORE).m_nFirst));
    ASSERT_NE(nullptr, pNeighbour);
    // A mark in a record that is not live. Writing it does not raise the neighbour's live count,
    // which is still expected to be 0 at the end.
    pNeighbour->m_Color = 0x12345678u;
    int nExpected = nFirst;
    // Only a refusal ends the loop normally. Should none come, the check against nEnd stops the
    // test at the first index outside the slice.
    for (;;)
    {
        const int nIndex = particles.AllocateParticle(PARTICLE_JELLY);
        if (nIndex < 0)
        {
            EXPECT_EQ(kParticleSliceFull, nIndex);
            break;
        }
        ASSERT_EQ(nExpected++, nIndex);
        ASSERT_LT(nIndex, nEnd);
        TParticle* p = particles.GetRecord(nIndex);
        ASSERT_NE(nullptr, p);
        // Each record is written to, so that one overlapping the neighbour would destroy the mark.
        p->m_Color = 0xFFFFFFFFu;
        p->m_fSize = 9.0f;
    }
    EXPECT_EQ(nEnd, nExpected) << "every record of the slice, the last one too";
    EXPECT_EQ(static_cast<std::uint32_t>(nEnd), Slice(PARTICLE_JELLY).m_nLiveEnd);
    // The same request for nothing succeeds on an empty slice, so it is the missing free record
    // that decides here.
    EXPECT_EQ(kParticleSliceFull, particles.ReserveParticles(PARTICLE_JELLY, 0))
        << "a full slice refuses even an empty reservation";
    EXPECT_EQ(kParticleSliceFull, particles.AllocateParticle(PARTICLE_JELLY));
    EXPECT_EQ(0x12345678u, pNeighbour->m_Color);
    EXPECT_EQ(0u, Slice(PARTICLE_SCORE).LiveCount());
    EXPECT_EQ(kBadParticleType, particles.AllocateParticle(PARTICLE_TYPE_COUNT));
}

TEST_F(ParticleSliceTest, ReturningMoreThanIsLiveEmptiesTheSliceAndSaysSo)
{
    ASSERT_GE(particles.ReserveParticles(PARTICLE_GLOW, 5), 0);
    EXPECT_EQ(1, particles.ReturnParticles(PARTICLE_GLOW, 2));
    EXPECT_EQ(3u, Slice(PARTICLE_GLOW).LiveCount());
    // Three are live and four are returned: the slice is emptied and the error code tells that the
    // count was too high.
    EXPECT_EQ(kParticleSliceFull, particles.ReturnParticles(PARTICLE_GLOW, 4));
    EXPECT_EQ(0u, Slice(PARTICLE_GLOW).LiveCount());
    // A negative return must not raise the live count.
    EXPECT_EQ(kParticleSliceFull, particles.ReturnParticles(PARTICLE_GLOW, -1));
    EXPECT_EQ(0u, Slice(PARTICLE_GLOW).LiveCount());
    EXPECT_EQ(kBadParticleType, particles.ReturnParticles(-3, 1));
    EXPECT_EQ(Slice(PARTICLE_GLOW).m_nFirst, Slice(PARTICLE_GLOW).m_nLiveEnd);
}

TEST_F(ParticleSliceTest, RemovalsOutsideTheLiveRecordsAreIgnored)
{
    const int nFirst = particles.ReserveParticles(PARTICLE_SPARKLE, 3);
    ASSERT_GE(nFirst, 0);
    // Sizes 1, 2 and 3 tell the records apart after a removal has moved one.
    for (int i = 0; i < 3; ++i)
        particles.GetRecord(nFirst + i)->m_fSize = static_cast<float>(i + 1);
    // Just before the live records, just past them, at the end of the slice, and a negative index.
    const int nOutside[] = {nFirst - 1, nFirst + 3, Slice(PARTICLE_SPARKLE).m_nEnd, -7};
    for (const int i : nOutside)
    {
        particles.KillParticle(PARTICLE_SPARKLE, i);
        particles.RemoveParticleOrdered(PARTICLE_SPARKLE, i);
    }
    EXPECT_EQ(3u, Slice(PARTICLE_SPARKLE).LiveCount());
    // Removes the record of size 1; the one of size 3 moves into its place, so this removal does
    // not keep the order.
    particles.KillParticle(PARTICLE_SPARKLE, nFirst);
    EXPECT_EQ(2u, Slice(PARTICLE_SPARKLE).LiveCount());
    EXPECT_FLOAT_EQ(3.0f, particles.GetRecord(nFirst)->m_fSize) << "the last live record fills the hole";
    EXPECT_EQ(nullptr, particles.GetRecord(particles.m_nTotalCapacity));
    EXPECT_EQ(nullptr, particles.GetRecord(-1));
}

TEST_F(ParticleSliceTest, SlicesTileTheBufferInTypeOrder)
{
    // Carries the end of one slice to the start of the next, so a gap or an overlap fails at the
    // type where it begins. Capacities of 64 and 32 would give 0 to 64, then 64 to 96.
    int nNext = 0;
    for (int t = 0; t < particles.GetTypeCount(); ++t)
    {
        SCOPED_TRACE(t);
        EXPECT_EQ(static_cast<std::uint32_t>(nNext), Slice(t).m_nFirst);
        EXPECT_EQ(0, Slice(t).m_nCapacity % 32);
        EXPECT_EQ(nNext + Slice(t).m_nCapacity, Slice(t).m_nEnd);
        nNext = Slice(t).m_nEnd;
    }
    EXPECT_EQ(nNext, particles.m_nTotalCapacity);
    EXPECT_EQ(particles.m_nTotalCapacity, particles.m_nAllocated);
}

} // namespace
