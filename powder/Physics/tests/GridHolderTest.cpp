#include "powder/Physics/GridHolder.h"
#include "coreengine/ProcessMemory.h"
#include "powder/Physics/BasicBall.h"
#include "testkit/AssertCatcher.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace
{

// (0, 0)-(2000, 1200) in 200 x 120 cells of 10 x 10.
class Grid : public ::testing::Test
{
protected:
    GridHolder grid{0.0f, 0.0f, 2000.0f, 1200.0f, 200, 120};

    static void Place(CBasicBall& ball, D3DXVECTOR2 p, float fRadius) { ball.Init(p.x, p.y, fRadius, 1.0f); }
    bool CellHolds(int x, int y, const CBasicBall* pBall) const
    {
        const GridCell& cell = grid.GetCell(x, y);
        for (int i = 0; i < cell.GetBallCount(); ++i)
        {
            if (cell.GetBall(i) == pBall)
                return true;
        }
        return false;
    }
    int TotalBallEntries() const
    {
        int n = 0;
        for (int y = 0; y < grid.GetCellsY(); ++y)
        {
            for (int x = 0; x < grid.GetCellsX(); ++x)
                n += grid.GetCell(x, y).GetBallCount();
        }
        return n;
    }
};

TEST_F(Grid, CellMathsOnTheSampleRectangle)
{
    EXPECT_EQ(grid.GetCellWidth(), 10.0f);
    EXPECT_EQ(grid.GetCellHeight(), 10.0f);
    CBasicBall ball;
    Place(ball, {105.0f, 55.0f}, 10.0f);
    TCellRange range;
    grid.GetBallCellRange(ball, range);
    EXPECT_EQ(range, (TCellRange{9, 4, 12, 7}));

    // The box spans the whole step: previous to current position.
    ball.m_vPos = D3DXVECTOR2(205.0f, 25.0f);
    grid.GetBallCellRange(ball, range);
    EXPECT_EQ(range, (TCellRange{9, 1, 22, 7}));
}

TEST_F(Grid, CoordinatesOutsideAreClampedAndNaNIsHarmless)
{
    CBasicBall ball;
    Place(ball, {-500.0f, 5000.0f}, 2.5f);
    TCellRange range;
    grid.GetBallCellRange(ball, range);
    EXPECT_EQ(range, (TCellRange{0, 119, 0, 119}));
    ball.m_vPos = D3DXVECTOR2(NAN, NAN);
    ball.m_vPrevPos = ball.m_vPos;
    grid.GetBallCellRange(ball, range);
    EXPECT_GE(range.x0, 0);
    EXPECT_LE(range.x1, 199);

    TCellRange segmentRange;
    grid.GetSegmentCellRange({-1e30f, 50.0f}, {1e30f, 60.0f}, segmentRange);
    EXPECT_EQ(segmentRange, (TCellRange{0, 3, 199, 8}));

    int x = 0;
    int y = 0;
    EXPECT_FALSE(grid.FindCell({-0.5f, 10.0f}, x, y));
    EXPECT_FALSE(grid.FindCell({10.0f, 1200.0f}, x, y));
    EXPECT_FALSE(grid.FindCell({NAN, 10.0f}, x, y));
    ASSERT_TRUE(grid.FindCell({1999.9f, 0.0f}, x, y));
    EXPECT_EQ(x, 199);
    EXPECT_FALSE(grid.GetPointCellRange({-1.0f, 5.0f}, range));
    EXPECT_EQ(range, (TCellRange{0, 0, 0, 0}));
    EXPECT_TRUE(grid.GetPointCellRange({15.0f, 25.0f}, range));
    EXPECT_EQ(range, (TCellRange{1, 2, 1, 2}));
}

TEST_F(Grid, CellAccessChecksItsIndices)
{
    EXPECT_RUNTIME_ASSERT(grid.GetCell(-1, 0), "x>=0 && x<m_NumGridCellsX");
    EXPECT_RUNTIME_ASSERT(grid.GetCell(0, 120), "y>=0 && y<m_NumGridCellsY");
}

TEST_F(Grid, InsertAndRemoveCoverTheWholeRange)
{
    CBasicBall ball;
    Place(ball, {105.0f, 55.0f}, 10.0f);
    grid.InsertBall(&ball, 1);
    EXPECT_EQ(TotalBallEntries(), 16);
    EXPECT_TRUE(CellHolds(9, 4, &ball));
    EXPECT_TRUE(CellHolds(12, 7, &ball));
    EXPECT_EQ(ball.m_vGridPos, D3DXVECTOR4(105.0f, 55.0f, 0.0f, 0.0f));

    grid.RemoveBall(&ball);
    EXPECT_FALSE(ball.m_GridRange.IsRegistered());
    EXPECT_EQ(TotalBallEntries(), 0);
    grid.RemoveBall(&ball);
    EXPECT_EQ(TotalBallEntries(), 0) << "a second removal changes nothing";
}

TEST_F(Grid, CrowdedCellKeepsEveryBallFindable)
{
    // 45 balls over one cell: the 41st and later go past the cell's own 40 places.
    std::vector<CBasicBall> balls(45);
    for (CBasicBall& ball : balls)
    {
        Place(ball, {505.0f, 505.0f}, 0.1f);
        grid.InsertBall(&ball, 1);
    }
    const GridCell& cell = grid.GetCell(50, 50);
    ASSERT_EQ(cell.GetBallCount(), 45);
    EXPECT_EQ(cell.GetSpilledBallCount(), 5);
    for (const CBasicBall& ball : balls)
        EXPECT_TRUE(CellHolds(50, 50, &ball)) << "every ball is a neighbour candidate";

    // Out again in an awkward order: spilled first, then from the front.
    grid.RemoveBall(&balls[42]);
    grid.RemoveBall(&balls[0]);
    EXPECT_EQ(cell.GetBallCount(), 43);
    EXPECT_FALSE(CellHolds(50, 50, &balls[42]));
    EXPECT_FALSE(CellHolds(50, 50, &balls[0]));
    for (int i = 1; i < 45; ++i)
    {
        if (i != 42)
        {
            EXPECT_TRUE(CellHolds(50, 50, &balls[i])) << i;
        }
    }
    for (CBasicBall& ball : balls)
        grid.RemoveBall(&ball);
    EXPECT_EQ(cell.GetBallCount(), 0);
    EXPECT_EQ(cell.GetSpilledBallCount(), 0);
    EXPECT_EQ(TotalBallEntries(), 0);
}

TEST_F(Grid, UpdateBallOnlyMovesChangedRanges)
{
    CBasicBall ball;
    Place(ball, {305.0f, 305.0f}, 2.5f);
    grid.InsertBall(&ball, 1);
    const TCellRange before = ball.m_GridRange;
    ball.m_vPos = D3DXVECTOR2(305.5f, 305.0f);
    ball.m_vPrevPos = ball.m_vPos;
    grid.UpdateBall(&ball);
    EXPECT_EQ(ball.m_GridRange, before);
    EXPECT_EQ(ball.m_vGridPos.x, 305.0f) << "same range: nothing was touched";

    ball.m_vPos = D3DXVECTOR2(405.0f, 305.0f);
    ball.m_vPrevPos = ball.m_vPos;
    grid.UpdateBall(&ball);
    EXPECT_TRUE(CellHolds(40, 30, &ball));
    EXPECT_FALSE(CellHolds(30, 30, &ball));
    EXPECT_EQ(ball.m_vGridPos.x, 405.0f);
}

// Random inserts, moves and removals; afterwards every cell must hold exactly the balls whose stored
// range covers it.
TEST_F(Grid, ChurnLeavesCellsMatchingTheStoredRanges)
{
    std::vector<CBasicBall> balls(300);
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> coord(0.0f, 120.0f);
    std::uniform_int_distribution<int> action(0, 3);
    std::vector<bool> registered(balls.size(), false);
    for (int round = 0; round < 4000; ++round)
    {
        const std::size_t i = rng() % balls.size();
        CBasicBall& ball = balls[i];
        switch (action(rng))
        {
        case 0:
            if (!registered[i])
            {
                Place(ball, {coord(rng), coord(rng)}, 2.5f);
                grid.InsertBall(&ball, 1);
                registered[i] = true;
            }
            break;
        case 1:
            grid.RemoveBall(&ball);
            registered[i] = false;
            break;
        default:
            if (registered[i])
            {
                ball.m_vPrevPos = ball.m_vPos;
                ball.m_vPos = D3DXVECTOR2(coord(rng), coord(rng));
                grid.UpdateBall(&ball);
            }
            break;
        }
    }
    std::map<std::pair<int, int>, int> expected;
    for (std::size_t i = 0; i < balls.size(); ++i)
    {
        if (!registered[i])
            continue;
        const TCellRange& r = balls[i].m_GridRange;
        for (int y = r.y0; y <= r.y1; ++y)
        {
            for (int x = r.x0; x <= r.x1; ++x)
            {
                ++expected[{x, y}];
                EXPECT_TRUE(CellHolds(x, y, &balls[i]));
            }
        }
    }
    for (int y = 0; y < 15; ++y)
    {
        for (int x = 0; x < 15; ++x)
        {
            const auto it = expected.find({x, y});
            EXPECT_EQ(grid.GetCell(x, y).GetBallCount(), it == expected.end() ? 0 : it->second)
                << x << "," << y;
        }
    }
}

// The cell caches of the collision pass are indexed by tile place: two cells closer than a tile side
// in both directions must never share one, and the place must come with the very cell found.
TEST_F(Grid, TilePlacesOfNearbyCellsNeverCollide)
{
    constexpr int kSide = static_cast<int>(GridHolder::kTileSide);
    std::map<std::uint32_t, const GridCell*> placesTaken;
    for (int y = 37; y < 37 + kSide; ++y)
    {
        for (int x = 91; x < 91 + kSide; ++x)
        {
            std::uint32_t nTile = ~0u;
            const D3DXVECTOR2 p(10.0f * static_cast<float>(x) + 3.0f, 10.0f * static_cast<float>(y) + 7.0f);
            const GridCell* pCell = grid.FindCellAt(p, nTile);
            ASSERT_EQ(pCell, &grid.GetCell(x, y));
            EXPECT_EQ(pCell, grid.FindCellAt(p));
            ASSERT_LT(nTile, GridHolder::kTileSide * GridHolder::kTileSide);
            EXPECT_TRUE(placesTaken.emplace(nTile, pCell).second) << "cell " << x << ", " << y;
        }
    }
    EXPECT_EQ(placesTaken.size(), GridHolder::kTileSide * GridHolder::kTileSide);
}

// The collision pass finds cells through a copy of the grid's numbers: it must find exactly the cell
// the grid's own lookup finds, at the edges and for points that are not numbers too, and a locator
// made without a grid finds none.
TEST_F(Grid, CellLocatorFindsWhatTheGridFinds)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float kNaN = std::nanf("");
    const D3DXVECTOR2 points[] = {
        {0.0f, 0.0f},    {1999.999f, 1199.999f}, {2000.0f, 5.0f},   {5.0f, 1200.0f}, {-0.001f, 5.0f},
        {5.0f, -0.001f}, {-9.99f, -9.99f},       {1234.5f, 678.9f}, {10.0f, 10.0f},  {kNaN, 5.0f},
        {5.0f, kNaN},    {kInf, 5.0f},           {-kInf, -kInf},    {1e30f, 1e30f}};
    const CCellLocator locator = grid.GetCellLocator();
    for (const D3DXVECTOR2& p : points)
    {
        int x = -1;
        int y = -1;
        const bool bInside = grid.FindCell(p, x, y);
        std::uint32_t nTile = ~0u;
        const GridCell* pCell = locator.Find(p, nTile);
        EXPECT_EQ(pCell, bInside ? &grid.GetCell(x, y) : nullptr) << p.x << ", " << p.y;
        if (pCell)
        {
            EXPECT_EQ(nTile, static_cast<std::uint32_t>(x % 4 + (y % 4) * 4)) << p.x << ", " << p.y;
        }
        EXPECT_EQ(CCellLocator().Find(p, nTile), nullptr) << p.x << ", " << p.y;
    }
}

// Every cell starts on a cache line, as the collision pass's reads assume.
TEST_F(Grid, EveryCellStartsOnACacheLine)
{
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{1, 0}, std::pair{199, 0}, std::pair{0, 1}, std::pair{199, 119}})
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(&grid.GetCell(x, y)) % 64) << x << ", " << y;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizedHeap = true;
#else
constexpr bool kSanitizedHeap = false;
#endif
#else
constexpr bool kSanitizedHeap = false;
#endif

// A level load makes a new grid (about 18 MB) after the last one was freed: with the heap set up as
// the game sets it, the new grid takes the freed memory, so the heap does not grow by a grid a load
// and no fresh page is faulted in.
TEST(GridMemory, AGridMadeAfterAnotherIsFreedTakesItsMemory)
{
    if (kSanitizedHeap)
        GTEST_SKIP() << "the sanitizers' allocator holds freed memory back on purpose";
    ASSERT_TRUE(KeepFreedMemoryForReuse());
    const auto make = [] { delete new GridHolder(0.0f, 0.0f, 2000.0f, 1200.0f, 200, 120); };
    make();
    const std::size_t before = mallinfo2().arena;
    for (int i = 0; i < 4; ++i)
        make();
    EXPECT_LT(mallinfo2().arena - before, std::size_t{1} << 20);
}

} // namespace
