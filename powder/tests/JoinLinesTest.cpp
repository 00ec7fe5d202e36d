#include "powder/scenes/CollisionScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

bool GridHolds(const GridHolder& grid, CLineObject* pLine, std::uint32_t i)
{
    const LineData entry{pLine, i};
    for (int y = 0; y < grid.GetCellsY(); ++y)
    {
        for (int x = 0; x < grid.GetCellsX(); ++x)
        {
            const GridCell& cell = grid.GetCell(x, y);
            for (int k = 0; k < cell.GetSegmentCount(); ++k)
            {
                if (cell.GetSegment(k) == entry)
                    return true;
            }
        }
    }
    return false;
}

std::vector<std::uint32_t> RemovedSegments(const CLineObject& line)
{
    std::vector<std::uint32_t> removed;
    for (std::uint32_t i = 0; i < line.m_dwNumLines; ++i)
    {
        if (line.IsSegmentRemoved(i))
            removed.push_back(i);
    }
    return removed;
}

// Two platforms 200 x 20, side by side with a gap between them. Each outline runs (left, top),
// (left, bottom), (right, bottom), (right, top), back to the start: its right side is segment 2, its
// left side segment 0.
class JoinLinesTest : public ::testing::Test
{
protected:
    void AddPlatforms(float fGap)
    {
        pLeft = world.AddBox(300.0f, 400.0f, 500.0f, 420.0f);
        pRight = world.AddBox(500.0f + fGap, 400.0f, 700.0f + fGap, 420.0f);
    }

    CCollisionScene world;
    CLineObject* pLeft = nullptr;
    CLineObject* pRight = nullptr;
};

TEST_F(JoinLinesTest, TouchingBoxesBecomeOneOutline)
{
    AddPlatforms(2.0f);
    ASSERT_TRUE(GridHolds(*world.Scene().m_pGrid, pLeft, 2));
    world.Scene().JoinTouchingLines();

    // The facing sides are gone, from the lines and from the grid.
    EXPECT_EQ(std::vector<std::uint32_t>{2}, RemovedSegments(*pLeft));
    EXPECT_EQ(std::vector<std::uint32_t>{0}, RemovedSegments(*pRight));
    EXPECT_FALSE(GridHolds(*world.Scene().m_pGrid, pLeft, 2));
    EXPECT_FALSE(GridHolds(*world.Scene().m_pGrid, pRight, 0));
    EXPECT_TRUE(GridHolds(*world.Scene().m_pGrid, pLeft, 1));
    // The corners where the outlines meet moved to their midpoints; the closing point follows the first.
    EXPECT_EQ(D3DXVECTOR2(501.0f, 400.0f), pLeft->m_pPoints[2]);
    EXPECT_EQ(D3DXVECTOR2(501.0f, 400.0f), pRight->m_pPoints[1]);
    EXPECT_EQ(D3DXVECTOR2(501.0f, 420.0f), pLeft->m_pPoints[3]);
    EXPECT_EQ(D3DXVECTOR2(501.0f, 420.0f), pRight->m_pPoints[0]);
    EXPECT_EQ(D3DXVECTOR2(501.0f, 420.0f), pRight->m_pPoints[4]);
    // The tops now meet end to end at the seam.
    EXPECT_FLOAT_EQ(201.0f, pLeft->m_pLengths[3]);
    EXPECT_FLOAT_EQ(201.0f, pRight->m_pLengths[3]);
}

TEST_F(JoinLinesTest, BoxesFartherApartThanFourScaleUnitsStaySeparate)
{
    AddPlatforms(5.0f);
    world.Scene().JoinTouchingLines();
    EXPECT_TRUE(RemovedSegments(*pLeft).empty());
    EXPECT_TRUE(RemovedSegments(*pRight).empty());
}

TEST_F(JoinLinesTest, TheReachGrowsWithTheLevelScale)
{
    AddPlatforms(5.0f);
    world.Scene().m_fLevelScale = 2.0f;
    world.Scene().JoinTouchingLines();
    EXPECT_EQ(std::vector<std::uint32_t>{2}, RemovedSegments(*pLeft));
    EXPECT_EQ(std::vector<std::uint32_t>{0}, RemovedSegments(*pRight));
}

TEST_F(JoinLinesTest, AnimatedAndOpenLinesAreLeftAlone)
{
    AddPlatforms(2.0f);
    pRight->m_bAnimated = 1;
    CLineObject* pOpen = world.AddLine({D3DXVECTOR2(700.0f, 420.0f), D3DXVECTOR2(700.0f, 400.0f),
                                        D3DXVECTOR2(900.0f, 400.0f), D3DXVECTOR2(900.0f, 420.0f)});
    world.Scene().JoinTouchingLines();
    EXPECT_TRUE(RemovedSegments(*pLeft).empty());
    EXPECT_TRUE(RemovedSegments(*pRight).empty());
    EXPECT_TRUE(RemovedSegments(*pOpen).empty());
}

} // namespace
