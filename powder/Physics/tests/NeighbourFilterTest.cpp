#include "powder/Physics/NeighbourFilter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace
{

// A pool of ball records with their snapshots, a few records from outside the pool, and one cell
// holding a chosen number of them. The filter is checked against the plain test of every ball in
// cell order.
class NeighbourFilterTest : public ::testing::TestWithParam<bool>
{
protected:
    static constexpr int kPoolBalls = 96;
    static constexpr int kOutsideBalls = 8;

    NeighbourFilterTest() : pool(kPoolBalls), outside(kOutsideBalls), entries(kPoolBalls)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> place(-6.0f, 6.0f);
        std::uniform_real_distribution<float> size(0.5f, 3.0f);
        for (int i = 0; i < kPoolBalls; ++i)
        {
            pool[i].m_vPos = D3DXVECTOR2(place(random), place(random));
            pool[i].m_fRadius = size(random);
            entries[i] = {pool[i].m_vPos.x, pool[i].m_vPos.y, pool[i].m_fRadius,
                          static_cast<std::uint32_t>(i % 5)};
        }
        for (CBasicBall& ball : outside)
        {
            ball.m_vPos = D3DXVECTOR2(place(random), place(random));
            ball.m_fRadius = size(random);
        }
        snapshots = {entries.data(), nullptr, entries.size(), pool.data()};
    }

    // Runs the wide lanes (when the parameter is set) or the baseline ones, whatever the processor
    // would choose, so that both stay tested on machines with wide lanes.
    void SetUp() override
    {
        if (GetParam() && !CWideNeighbourMarker::Supported())
            GTEST_SKIP() << "this processor has no wide lanes";
        CWideNeighbourMarker::Set(GetParam() ? CWideNeighbourMarker::Supported() : nullptr);
    }
    void TearDown() override { CWideNeighbourMarker::Set(CWideNeighbourMarker::Supported()); }

    // Balls from the pool in a scrambled order; every nOutsideEvery-th one (0: none) from outside.
    void Fill(GridCell& cell, int nBalls, int nOutsideEvery)
    {
        for (int k = 0; k < nBalls; ++k)
        {
            if (nOutsideEvery > 0 && k % nOutsideEvery == nOutsideEvery - 1)
                cell.AddBall(&outside[k % kOutsideBalls]);
            else
                cell.AddBall(&pool[(k * 37) % kPoolBalls]);
        }
    }

    TBallSnapshot Fallback(const CBasicBall& ball) const
    {
        return {ball.m_vPos.x, ball.m_vPos.y, ball.m_fRadius, TBallSnapshot::kNoBody};
    }

    std::vector<const CBasicBall*> Expected(const GridCell& cell, const TOverlapProbe& probe) const
    {
        std::vector<const CBasicBall*> visited;
        for (int k = 0; k < cell.GetBallCount(); ++k)
        {
            const CBasicBall* pBall = cell.GetBall(k);
            const std::size_t i = static_cast<std::size_t>(pBall - pool.data());
            const TBallSnapshot other = i < entries.size() ? entries[i] : Fallback(*pBall);
            if (ProbeOverlaps(probe, other))
                visited.push_back(pBall);
        }
        return visited;
    }

    std::vector<const CBasicBall*> Visited(const GridCell& cell, const TOverlapProbe& probe,
                                           TCellColumns& columns) const
    {
        std::vector<const CBasicBall*> visited;
        ForEachOverlappingBall(
            cell, probe, snapshots, columns, [this](const CBasicBall& ball) { return Fallback(ball); },
            [&](CBasicBall* pBall, const TBallSnapshot& other, std::size_t nPlace)
            {
                const std::size_t i = static_cast<std::size_t>(pBall - pool.data());
                const bool bInPool = i < entries.size();
                const TBallSnapshot expected = bInPool ? entries[i] : Fallback(*pBall);
                EXPECT_EQ(std::bit_cast<std::uint32_t>(other.x), std::bit_cast<std::uint32_t>(expected.x));
                EXPECT_EQ(std::bit_cast<std::uint32_t>(other.y), std::bit_cast<std::uint32_t>(expected.y));
                EXPECT_EQ(std::bit_cast<std::uint32_t>(other.fRadius),
                          std::bit_cast<std::uint32_t>(expected.fRadius));
                EXPECT_EQ(other.dwBody, expected.dwBody);
                // The place names the ball's own entry, or none for a ball from outside the pool.
                if (bInPool)
                    EXPECT_EQ(nPlace, i);
                else
                    EXPECT_GE(nPlace, entries.size());
                visited.push_back(pBall);
            });
        return visited;
    }

    std::vector<CBasicBall> pool;
    std::vector<CBasicBall> outside;
    std::vector<TBallSnapshot> entries;
    TBallSnapshots snapshots;
};

const TOverlapProbe kProbes[] = {
    {0.0f, 0.0f, 2.0f, TBallSnapshot::kNoBody},
    {1.5f, -2.0f, 3.0f, 2},
    {-4.0f, 3.0f, 1.0f, 0},
    {0.0f, 0.0f, 9.0f, 4},
};

// Counts around the groups of four, the inline part of a cell, and the 64 balls one mask holds, with
// and without balls from outside the snapshots. Each cell is probed several times with one set of
// columns, so later probes read the columns the first one left, and the columns of another cell in
// between must not be taken for this one's.
TEST_P(NeighbourFilterTest, VisitsTheOverlappingBallsInCellOrderWhateverTheCount)
{
    const int anCounts[] = {0, 1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 38, 39, 40, 41, 44, 63, 64, 65, 90};
    for (int nOutsideEvery : {0, 6})
    {
        for (int nCount : anCounts)
        {
            SCOPED_TRACE(testing::Message() << nCount << " balls, outside every " << nOutsideEvery);
            GridCell cell;
            GridCell other;
            Fill(cell, nCount, nOutsideEvery);
            Fill(other, 12, 0);
            TCellColumns columns;
            for (int nRound = 0; nRound < 2; ++nRound)
            {
                for (const TOverlapProbe& probe : kProbes)
                    EXPECT_EQ(Visited(cell, probe, columns), Expected(cell, probe));
                EXPECT_EQ(Visited(other, kProbes[1], columns), Expected(other, kProbes[1]));
            }
        }
    }
}

// Lane-wise the wide test must round and compare as the one-ball test does: discs that just touch
// (reach squared equal to the distance squared) do not overlap, signed zeros and infinities compare
// as IEEE says, and a NaN never overlaps.
TEST_P(NeighbourFilterTest, TiesZerosInfinitiesAndNaNsGoAsInTheOneBallTest)
{
    const float kInf = std::numeric_limits<float>::infinity();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const TBallSnapshot aSpecial[] = {
        {3.0f, 0.0f, 1.0f, 1},  {0.0f, 4.0f, 2.0f, 1},     {-0.0f, -0.0f, 0.0f, 2},
        {kInf, 0.0f, 1.0f, 3},  {0.0f, -kInf, kInf, 3},    {kNaN, 0.0f, 1.0f, 1},
        {0.0f, 0.0f, kNaN, 1},  {1e-20f, 1e-20f, 0.0f, 4}, {2.9999998f, 0.0f, 1.0f, 0},
        {0.0f, 0.0f, -5.0f, 0}, {1e19f, 1e19f, 1e19f, 2},  {-3.0f, 0.0f, 1.0000001f, 1},
    };
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = aSpecial[i % std::size(aSpecial)];
    const TOverlapProbe aProbes[] = {
        {0.0f, 0.0f, 2.0f, TBallSnapshot::kNoBody}, {0.0f, 0.0f, 2.0f, 1}, {-0.0f, 0.0f, 0.0f, 3},
        {kInf, 0.0f, 1.0f, TBallSnapshot::kNoBody}, {0.0f, 0.0f, kNaN, 2},
    };
    for (int nCount : {5, 8, 12, 17, 24, 40})
    {
        SCOPED_TRACE(testing::Message() << nCount << " balls");
        GridCell cell;
        for (int k = 0; k < nCount; ++k)
            cell.AddBall(&pool[k]);
        TCellColumns columns;
        for (int nRound = 0; nRound < 2; ++nRound)
        {
            for (const TOverlapProbe& probe : aProbes)
                EXPECT_EQ(Visited(cell, probe, columns), Expected(cell, probe));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lanes, NeighbourFilterTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& lanes)
                         { return lanes.param ? "Wide" : "Baseline"; });

} // namespace

// Records just before and just after the pool are no part of it: they get no place, and so no entry
// and no contact record; the pool's own records get theirs.
TEST(BallSnapshotPlaces, RecordsBesideThePoolHaveNoPlace)
{
    constexpr std::size_t kBefore = 3;
    constexpr std::size_t kPool = 5;
    std::vector<CBasicBall> records(kBefore + kPool + 3);
    std::vector<TBallSnapshot> entries(kPool);
    std::vector<TBallContactRecord> contacts(kPool);
    const TBallSnapshots snapshots{entries.data(), contacts.data(), kPool, records.data() + kBefore};
    for (std::size_t k = 0; k < records.size(); ++k)
    {
        SCOPED_TRACE(testing::Message() << "record " << k);
        const bool bInPool = k >= kBefore && k < kBefore + kPool;
        const std::size_t nPlace = snapshots.PlaceOf(&records[k]);
        if (bInPool)
        {
            EXPECT_EQ(nPlace, k - kBefore);
            EXPECT_EQ(snapshots.RecordOf(&records[k]), &contacts[k - kBefore]);
        }
        else
        {
            EXPECT_GE(nPlace, kPool);
            EXPECT_EQ(snapshots.RecordOf(&records[k]), nullptr);
        }
    }
}
