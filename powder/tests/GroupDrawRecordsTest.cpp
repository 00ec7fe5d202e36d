#include "GroupStateFixture.h"

#include "powder/Effects/ParticleTypes.h"

#include <gtest/gtest.h>

namespace
{

// A Drobble is drawn as soft blobs: one per area element and one per ball, written into records it
// reserves with room to spare (its powder ball and eight more) and gives back unused.
class GroupDrawRecordsTest : public GroupStateTest
{
protected:
    const TParticleSlice& Jelly() { return Scene().m_pParticles->GetSlice(PARTICLE_JELLY); }

    // What a one-powder group reserves: its powder ball, its elements, its balls and eight spare.
    static int Reservation(const CPowderGroup& group)
    {
        return 1 + static_cast<int>(group.m_dwNumElements + group.m_dwNumBalls) + 8;
    }

    // Takes records until only `nFree` can still be reserved in one go.
    void LeaveFree(int nFree)
    {
        const TParticleSlice& slice = Jelly();
        const int nTaken = slice.m_nEnd - 1 - static_cast<int>(slice.m_nLiveEnd) - nFree;
        ASSERT_GE(Scene().m_pParticles->ReserveParticles(PARTICLE_JELLY, nTaken), 0);
    }
};

TEST_F(GroupDrawRecordsTest, ADrobbleWritesABlobPerElementAndBall)
{
    CPowderGroup* pGroup = AddRecordingDrobble(D3DXVECTOR2(0.0f, 0.0f));
    ASSERT_EQ(1, pGroup->m_Powders.GetSize());
    ASSERT_EQ(8u, pGroup->m_dwNumBalls);
    ASSERT_EQ(7u, pGroup->m_dwNumElements);
    const std::uint32_t nBefore = Jelly().LiveCount();
    pGroup->BuildDrawRecords();
    EXPECT_EQ(nBefore + 15u, Jelly().LiveCount()) << "7 elements and 8 balls; the spare records go back";
    EXPECT_EQ(nBefore + 15u, Jelly().m_nEmitted);
}

TEST_F(GroupDrawRecordsTest, TheReservationIsTwentyFourRecords)
{
    CPowderGroup* pGroup = AddRecordingDrobble(D3DXVECTOR2(0.0f, 0.0f));
    ASSERT_EQ(24, Reservation(*pGroup));
    LeaveFree(24);
    const std::uint32_t nBefore = Jelly().LiveCount();
    pGroup->BuildDrawRecords();
    EXPECT_EQ(nBefore + 15u, Jelly().LiveCount()) << "twenty-four free records are enough";
}

TEST_F(GroupDrawRecordsTest, AFullSliceRefusesAndNothingIsWrittenPastItsEnd)
{
    CPowderGroup* pGroup = AddRecordingDrobble(D3DXVECTOR2(0.0f, 0.0f));
    LeaveFree(Reservation(*pGroup) - 1);
    const std::uint32_t nBefore = Jelly().LiveCount();
    pGroup->BuildDrawRecords();
    EXPECT_EQ(nBefore, Jelly().LiveCount());
    EXPECT_LT(static_cast<int>(Jelly().m_nLiveEnd), Jelly().m_nEnd);
}

} // namespace
