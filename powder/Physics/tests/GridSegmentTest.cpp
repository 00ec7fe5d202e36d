/*
 * Checks which grid cells a line segment is registered in, and that it leaves them all on removal.
 * Tests insert segments into a grid, then compare each cell's contents with a distance computed
 * independently from the segment to the cell's box. That box distance is itself checked against
 * hand-worked values at the end. A cell entry is a line pointer plus a segment index, so a line
 * has to stay alive while any of its segments is registered.
 */
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/SegmentBoxDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

// (0, 0)-(2000, 1200) in 200 x 120 cells of 10 x 10.
class GridSegments : public ::testing::Test
{
protected:
    GridHolder grid{0.0f, 0.0f, 2000.0f, 1200.0f, 200, 120};

    // Lines live on the heap because cells store their address: moving the unique_ptr into a
    // vector leaves that address unchanged.
    std::unique_ptr<CLineObject> Line(std::vector<D3DXVECTOR2> points, float fRadius = 1.0f)
    {
        auto pLine = std::make_unique<CLineObject>();
        pLine->SetPoints(points.data(), static_cast<std::uint32_t>(points.size()), fRadius);
        return pLine;
    }
    bool CellHolds(int x, int y, const CLineObject* pLine, std::uint32_t i) const
    {
        const GridCell& cell = grid.GetCell(x, y);
        for (int k = 0; k < cell.GetSegmentCount(); ++k)
        {
            if (cell.GetSegment(k) == LineData{const_cast<CLineObject*>(pLine), i})
                return true;
        }
        return false;
    }
    // Scans the whole grid, not just the segment's stored range, so an entry left outside that
    // range is counted too.
    int CountCellsHolding(const CLineObject* pLine, std::uint32_t i) const
    {
        int n = 0;
        for (int y = 0; y < grid.GetCellsY(); ++y)
        {
            for (int x = 0; x < grid.GetCellsX(); ++x)
                n += CellHolds(x, y, pLine, i) ? 1 : 0;
        }
        return n;
    }
};

TEST_F(GridSegments, AllCellsFillsThePaddedSweptBox)
{
    auto pLine = Line({{300.0f, 300.0f}, {400.0f, 400.0f}});
    // With 1 as the last argument every cell of the box is filled; the tests that pass 0 get only
    // the cells within reach. Here the range 28..42 is inclusive, which makes 15 cells a side.
    grid.InsertSegment(pLine.get(), 0, 1);
    const TCellRange& range = pLine->GetGridInfo(0).m_Range;
    // 300 - 16 = 284 -> 28; 400 + 16 = 416 -> 41 + 1 = 42.
    EXPECT_EQ(range, (TCellRange{28, 28, 42, 42}));
    EXPECT_EQ(CountCellsHolding(pLine.get(), 0), 15 * 15);
}

TEST_F(GridSegments, FilteredInsertKeepsExactlyTheCellsWithinReach)
{
    // A long diagonal: the box is large, the cells near the segment are few.
    auto pLine = Line({{300.0f, 300.0f}, {700.0f, 500.0f}});
    grid.InsertSegment(pLine.get(), 0, 0);
    // The stored range is still the whole box even though the filter skips many of its cells, so
    // walking it visits both kept and rejected cells.
    const TCellRange& range = pLine->GetGridInfo(0).m_Range;
    const float fReach = pLine->m_fRadius + grid.GetSegmentReach();
    int nKept = 0;
    int nCentreRuleMisses = 0;
    for (int y = range.y0; y <= range.y1; ++y)
    {
        for (int x = range.x0; x <= range.x1; ++x)
        {
            const D3DXVECTOR2 lo(10.0f * x, 10.0f * y);
            const D3DXVECTOR2 hi = lo + D3DXVECTOR2(10.0f, 10.0f);
            // Both sides stay squared, which avoids a square root.
            const bool bWithinReach = SegmentBoxDistanceSq({300, 300}, {700, 500}, lo, hi) <= fReach * fReach;
            EXPECT_EQ(CellHolds(x, y, pLine.get(), 0), bWithinReach) << x << "," << y;
            nKept += bWithinReach ? 1 : 0;
            const D3DXVECTOR2 centre = lo + D3DXVECTOR2(5.0f, 5.0f);
            if (bWithinReach && pLine->DistanceToSegment(0, centre) > 15.0f)
                ++nCentreRuleMisses;
        }
    }
    // Guards against a filter that keeps nearly everything: fewer than half of the box's cells may
    // remain.
    EXPECT_LT(nKept, (range.x1 - range.x0 + 1) * (range.y1 - range.y0 + 1) / 2);
    // Cells whose centre lies beyond 15 units but whose area comes within reach: a ball whose sweep
    // starts there must still find the segment.
    EXPECT_GT(nCentreRuleMisses, 0);
}

// Whatever its direction, length or place (along the grid's border, whose cells reach far beyond it),
// a standing segment is registered in exactly the cells the exact distance test keeps.
TEST_F(GridSegments, FilteredInsertKeepsTheCellsOfTheExactTestInEveryDirection)
{
    struct TCase
    {
        D3DXVECTOR2 a;
        D3DXVECTOR2 b;
        float fRadius;
    };
    const TCase cases[] = {
        {{100.0f, 605.0f}, {1900.0f, 605.0f}, 1.0f},  // along a row, on a cell's middle
        {{100.0f, 600.0f}, {1900.0f, 600.0f}, 1.0f},  // along a row, on cell edges
        {{1005.0f, 20.0f}, {1005.0f, 1180.0f}, 4.0f}, // along a column
        {{0.0f, 0.0f}, {2000.0f, 1200.0f}, 1.0f},     // corner to corner
        {{1990.0f, 10.0f}, {30.0f, 1195.0f}, 2.5f},   // the other diagonal, into border cells
        {{500.0f, 3.0f}, {1500.0f, 7.0f}, 1.0f},      // along the bottom border
        {{1234.5f, 777.7f}, {1234.5f, 777.7f}, 1.0f}, // no length
        {{640.0f, 320.0f}, {641.0f, 900.0f}, 1.0f},   // steep
        {{300.0f, 300.0f}, {330.0f, 310.0f}, 30.0f},  // short and thick
    };
    for (const TCase& c : cases)
    {
        auto pLine = Line({c.a, c.b}, c.fRadius);
        grid.InsertSegment(pLine.get(), 0, 0);
        const TCellRange& range = pLine->GetGridInfo(0).m_Range;
        const float fReach = pLine->m_fRadius + grid.GetSegmentReach();
        for (int y = range.y0; y <= range.y1; ++y)
        {
            for (int x = range.x0; x <= range.x1; ++x)
            {
                D3DXVECTOR2 lo(10.0f * x, 10.0f * y);
                D3DXVECTOR2 hi = lo + D3DXVECTOR2(10.0f, 10.0f);
                // Border cells are stretched outward by a million units, so column 0 spans
                // -1,000,000 to 10 and column 199 spans 1990 to 1,002,000. Inner cells keep their
                // plain 10 x 10 box.
                lo.x -= x == 0 ? 1.0e6f : 0.0f;
                lo.y -= y == 0 ? 1.0e6f : 0.0f;
                hi.x += x == grid.GetCellsX() - 1 ? 1.0e6f : 0.0f;
                hi.y += y == grid.GetCellsY() - 1 ? 1.0e6f : 0.0f;
                const bool bWithinReach = SegmentBoxDistanceSq(c.a, c.b, lo, hi) <= fReach * fReach;
                ASSERT_EQ(CellHolds(x, y, pLine.get(), 0), bWithinReach)
                    << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y << " cell " << x << "," << y;
            }
        }
        // The line is freed at the end of this pass. An entry left behind would dangle, and if the
        // next line were allocated at the same address, it would seem to be registered in cells it
        // never entered.
        grid.RemoveSegment(pLine.get(), 0);
    }
}

// Every point within (ball radius + line radius + travel) of a segment finds it in its own cell, for
// balls up to radius 2.5 moving up to 10 units per step.
TEST_F(GridSegments, EveryBallWithinContactReachFindsTheSegmentInItsCell)
{
    auto pLine = Line({{512.3f, 407.1f}, {655.8f, 463.9f}}, 1.0f);
    grid.InsertSegment(pLine.get(), 0, 0);
    // 13.5 units in all. The sampled window extends past the segment by more than this on every
    // side, so the whole contact zone is covered.
    const float fContact = 2.5f + 1.0f + 10.0f;
    int nChecked = 0;
    // Steps of 0.37 and 0.41 do not divide the cell size, so samples land at many different
    // offsets within the cells, close to their edges as well.
    for (float y = 380.0f; y < 495.0f; y += 0.37f)
    {
        for (float x = 480.0f; x < 690.0f; x += 0.41f)
        {
            const D3DXVECTOR2 p(x, y);
            if (pLine->DistanceToSegment(0, p) >= fContact)
                continue;
            int cx = 0;
            int cy = 0;
            ASSERT_TRUE(grid.FindCell(p, cx, cy));
            ASSERT_TRUE(CellHolds(cx, cy, pLine.get(), 0)) << x << "," << y;
            ++nChecked;
        }
    }
    // Keeps the test from passing on an empty loop. The zone covers about 4,700 square units, so
    // roughly 31,000 samples are expected.
    EXPECT_GT(nChecked, 10000);
}

TEST_F(GridSegments, CrowdedCellKeepsTheTwentyFifthSegmentFindable)
{
    std::vector<std::unique_ptr<CLineObject>> lines;
    for (int i = 0; i < 27; ++i)
    {
        // The lines run from y = 500 to 507.8, so all 27 pass through cell (50, 50), which spans
        // 500 to 510 both ways. The cell has 24 places of its own, leaving 3 spilled.
        const float y = 500.0f + 0.3f * static_cast<float>(i);
        lines.push_back(Line({{480.0f, y}, {520.0f, y}}));
        grid.InsertSegment(lines.back().get(), 0, 0);
    }
    const GridCell& cell = grid.GetCell(50, 50);
    ASSERT_EQ(cell.GetSegmentCount(), 27);
    EXPECT_EQ(cell.GetSpilledSegmentCount(), 3);
    for (const auto& pLine : lines)
        EXPECT_TRUE(CellHolds(50, 50, pLine.get(), 0));

    // Takes one segment from the spilled entries and one from the cell's own places; the last
    // spilled one, 26, must still be found afterwards.
    grid.RemoveSegment(lines[25].get(), 0);
    grid.RemoveSegment(lines[3].get(), 0);
    EXPECT_EQ(cell.GetSegmentCount(), 25);
    EXPECT_FALSE(CellHolds(50, 50, lines[25].get(), 0));
    EXPECT_FALSE(CellHolds(50, 50, lines[3].get(), 0));
    EXPECT_TRUE(CellHolds(50, 50, lines[26].get(), 0));
    EXPECT_EQ(CountCellsHolding(lines[25].get(), 0), 0) << "gone from every cell of its box";
    for (const auto& pLine : lines)
        grid.RemoveSegment(pLine.get(), 0);
    EXPECT_EQ(cell.GetSegmentCount(), 0);
    EXPECT_EQ(cell.GetSpilledSegmentCount(), 0);
}

TEST_F(GridSegments, RemovingTwiceAndRemovedSegmentsStayOut)
{
    // Three points make two segments, 0 and 1. Removing segment 0 twice must leave segment 1 in
    // all the cells it had.
    auto pLine = Line({{100.0f, 100.0f}, {150.0f, 100.0f}, {150.0f, 150.0f}});
    pLine->RegisterSegments(grid);
    const int nBefore = CountCellsHolding(pLine.get(), 1);
    ASSERT_GT(nBefore, 0);
    grid.RemoveSegment(pLine.get(), 0);
    grid.RemoveSegment(pLine.get(), 0);
    EXPECT_EQ(CountCellsHolding(pLine.get(), 0), 0);
    EXPECT_EQ(CountCellsHolding(pLine.get(), 1), nBefore);

    // Passing the grid takes the segment out of its cells at once. The mark then has to hold
    // against both ways back in, UpdateSegment and RegisterSegments. Segment 0 was only taken out
    // of the grid, not marked, so registering brings it back.
    pLine->MarkSegmentRemoved(1, &grid);
    EXPECT_EQ(CountCellsHolding(pLine.get(), 1), 0);
    grid.UpdateSegment(pLine.get(), 1);
    pLine->RegisterSegments(grid);
    EXPECT_EQ(CountCellsHolding(pLine.get(), 1), 0) << "a joined-away segment is never registered again";
    EXPECT_GT(CountCellsHolding(pLine.get(), 0), 0);
}

// Results are squared distances: passing 10 above the box gives 100, and the point (13, 14) is 3
// and 4 off the corner, giving 9 + 16 = 25.
TEST_F(GridSegments, SegmentBoxDistanceIsExact)
{
    const D3DXVECTOR2 lo(0.0f, 0.0f);
    const D3DXVECTOR2 hi(10.0f, 10.0f);
    EXPECT_EQ(SegmentBoxDistanceSq({-5, 5}, {15, 5}, lo, hi), 0.0f) << "crossing";
    EXPECT_EQ(SegmentBoxDistanceSq({-5, 20}, {15, 20}, lo, hi), 100.0f) << "passing above";
    EXPECT_EQ(SegmentBoxDistanceSq({13, 14}, {13, 14}, lo, hi), 25.0f) << "a point off a corner";
    EXPECT_FLOAT_EQ(SegmentBoxDistanceSq({20, 0}, {0, 20}, lo, hi), 0.0f) << "touching the corner (10, 10)";
    // The nearest point of the line x + y = 30 is (15, 15), 5 off the corner each way, so 25 + 25
    // = 50. The diagonal cases allow for float rounding.
    EXPECT_FLOAT_EQ(SegmentBoxDistanceSq({30, 0}, {0, 30}, lo, hi), 50.0f) << "diagonal past the corner";
}

} // namespace
