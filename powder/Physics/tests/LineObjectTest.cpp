/*
 * Checks the static geometry of CLineObject: what SetPoints derives from a list of points,
 * distances to a segment, outlines mapped from picture pixels into a layer, and registration in
 * the grid. Most tests set the points first and then read the derived values back; registration is
 * a separate, later call that needs those points. The coordinates are largely chosen as 3-4-5
 * triangles or axis-parallel lines, so that many results can be compared exactly.
 */
#include "powder/Physics/LineObject.h"
#include "powder/Physics/GridHolder.h"
#include "testkit/AssertCatcher.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(LineObject, SetPointsDerivesDirectionsAndLengths)
{
    CLineObject line;
    const D3DXVECTOR2 points[] = {{0.0f, 0.0f}, {3.0f, 4.0f}, {3.0f, -6.0f}};
    line.SetPoints(points, 3, 2.0f);
    ASSERT_EQ(line.m_dwNumLines, 2u);
    EXPECT_EQ(line.GetNumPoints(), 3u);
    EXPECT_EQ(line.m_fRadius, 2.0f);
    // The first segment runs 3 across and 4 up, giving length 5 and direction (0.6, 0.8); the
    // second drops from 4 to -6.
    EXPECT_EQ(line.GetLength(0), 5.0f);
    EXPECT_EQ(line.GetDirection(0), D3DXVECTOR2(0.6f, 0.8f));
    EXPECT_EQ(line.GetLength(1), 10.0f);
    EXPECT_EQ(line.GetDirection(1), D3DXVECTOR2(0.0f, -1.0f));
    EXPECT_EQ(line.GetSegmentEnd(1), D3DXVECTOR2(3.0f, -6.0f));
    // The front is the right-hand side walking along the line (y up).
    EXPECT_EQ(line.GetNormal(0), D3DXVECTOR2(0.8f, -0.6f));
    EXPECT_EQ(line.GetNormal(1), D3DXVECTOR2(-1.0f, 0.0f));
    // Without an animation the previous geometry is the current one.
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(line.GetPrevSegmentStart(i), line.GetSegmentStart(i));
        EXPECT_EQ(line.GetPrevSegmentEnd(i), line.GetSegmentEnd(i));
    }
    EXPECT_EQ(line.m_pLocalPoints[2].y, -6.0f);
    // Setting points does not touch any grid, so the cell range stays unregistered until
    // RegisterSegments is called.
    EXPECT_FALSE(line.GetGridInfo(0).m_Range.IsRegistered());
}

TEST(LineObject, ChecksPointCountAndSegmentIndices)
{
    CLineObject line;
    const D3DXVECTOR2 one[] = {{1.0f, 1.0f}};
    EXPECT_RUNTIME_ASSERT(line.SetPoints(one, 1, 1.0f), "dwNumPoints >= 2");
    // The rejected call must leave the line empty, not half filled.
    EXPECT_EQ(line.GetNumPoints(), 0u);
    const D3DXVECTOR2 two[] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    line.SetPoints(two, 2, 1.0f);
    // Two points make one segment, so index 1 is the first one out of range although a point 1
    // exists.
    EXPECT_RUNTIME_ASSERT(line.GetSegmentStart(1), "i<m_dwNumLines");
    EXPECT_RUNTIME_ASSERT(line.DistanceToSegment(7, D3DXVECTOR2()), "i<m_dwNumLines");
}

struct DistanceCase
{
    D3DXVECTOR2 p;
    float fDistance;
};

TEST(LineObject, DistanceToSegmentMeasuresToTheNearestPart)
{
    CLineObject line;
    const D3DXVECTOR2 points[] = {{10.0f, 10.0f}, {20.0f, 10.0f}};
    line.SetPoints(points, 2, 1.0f);
    // Above and below the line both give positive distances. Past an end the distance runs to the
    // end point: (7, 14) is 3 left of and 4 above (10, 10), so 5.
    const DistanceCase cases[] = {{{15.0f, 13.0f}, 3.0f}, {{15.0f, 6.0f}, 4.0f},  {{7.0f, 14.0f}, 5.0f},
                                  {{23.0f, 6.0f}, 5.0f},  {{20.0f, 10.0f}, 0.0f}, {{10.0f, 10.0f}, 0.0f}};
    for (const DistanceCase& c : cases)
        EXPECT_EQ(line.DistanceToSegment(0, c.p), c.fDistance) << c.p.x << "," << c.p.y;
}

TEST(LineObject, ZeroLengthSegmentsHaveNoDirectionAndNoNaN)
{
    CLineObject line;
    const D3DXVECTOR2 points[] = {{5.0f, 5.0f}, {5.0f, 5.0f}, {9.0f, 5.0f}};
    line.SetPoints(points, 3, 1.0f);
    EXPECT_EQ(line.GetLength(0), 0.0f);
    EXPECT_EQ(line.GetDirection(0), D3DXVECTOR2());
    // The segment acts as the single point (5, 5), and (8, 9) is 3 and 4 away from it. Dividing by
    // the zero length would give NaN here.
    EXPECT_EQ(line.DistanceToSegment(0, D3DXVECTOR2(8.0f, 9.0f)), 5.0f);
    GridHolder grid(0.0f, 0.0f, 100.0f, 100.0f, 10, 10);
    line.RegisterSegments(grid);
    EXPECT_TRUE(line.GetGridInfo(0).m_Range.IsRegistered());
}

TEST(LineObject, ClosedSquareOutlineGivesFivePointsAndFourSegments)
{
    const D3DXVECTOR2 pixels[] = {{0.0f, 0.0f}, {1919.0f, 0.0f}, {1919.0f, 1079.0f}, {0.0f, 1079.0f}};
    TLayerFrame layer;
    layer.vCentre = D3DXVECTOR2(1000.0f, 600.0f);
    layer.vHalfSize = D3DXVECTOR2(500.0f, 300.0f);
    CLineObject line;
    // Pixels count from 0, so 1919 and 1079 are the last ones and land exactly on the layer's
    // edges: x on 1000 + 500, and y = 0 on 600 + 300.
    ASSERT_TRUE(line.SetPointsFromOutline(pixels, 4, 0.0f, 0.0f, D3DXVECTOR2(1920.0f, 1080.0f), layer));
    ASSERT_EQ(line.GetNumPoints(), 5u);
    EXPECT_EQ(line.m_dwNumLines, 4u);
    EXPECT_EQ(line.m_fRadius, 1.0f);
    // Picture corners land on the layer's corners, with y turned upward.
    EXPECT_EQ(line.m_pPoints[0], D3DXVECTOR2(500.0f, 900.0f));
    EXPECT_EQ(line.m_pPoints[1], D3DXVECTOR2(1500.0f, 900.0f));
    EXPECT_EQ(line.m_pPoints[2], D3DXVECTOR2(1500.0f, 300.0f));
    EXPECT_EQ(line.m_pPoints[4], line.m_pPoints[0]);
    // The fourth segment is the closing one, from (500, 300) back up to (500, 900).
    EXPECT_EQ(line.GetLength(3), 600.0f);
}

TEST(LineObject, OutlineOffsetPlacesItRelativeToTheVisual)
{
    const D3DXVECTOR2 pixels[] = {{100.0f, 50.0f}, {300.0f, 50.0f}};
    TLayerFrame layer;
    CLineObject line;
    // Offset (959.5, 539.5) minus half a 200 x 100 visual moves pixel (100, 50) to (959.5, 539.5): the
    // centre.
    ASSERT_TRUE(line.SetPointsFromOutline(pixels, 2, 959.5f, 539.5f, D3DXVECTOR2(200.0f, 100.0f), layer));
    EXPECT_FLOAT_EQ(line.m_pPoints[0].x, 960.0f);
    EXPECT_FLOAT_EQ(line.m_pPoints[0].y, 540.0f);
    // 1919 gaps between pixels are stretched over 1920 units, so 200 pixels become about 200.104
    // units.
    EXPECT_NEAR(line.m_pPoints[1].x - line.m_pPoints[0].x, 200.0f * 1920.0f / 1919.0f, 1e-3f);
}

TEST(LineObject, EmptyOutlineChangesNothing)
{
    CLineObject line;
    const D3DXVECTOR2 two[] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    // Radius 3 differs from the 1 that a successful outline sets, so a change made before the
    // failure would show.
    line.SetPoints(two, 2, 3.0f);
    EXPECT_FALSE(line.SetPointsFromOutline(two, 0, 0.0f, 0.0f, D3DXVECTOR2(1920.0f, 1080.0f), TLayerFrame()));
    EXPECT_EQ(line.GetNumPoints(), 2u);
    EXPECT_EQ(line.m_fRadius, 3.0f);
}

TEST(LineObject, TranslateMovesPointsAndReRegisters)
{
    GridHolder grid(0.0f, 0.0f, 1000.0f, 1000.0f, 100, 100);
    CLineObject line;
    const D3DXVECTOR2 points[] = {{100.0f, 100.0f}, {120.0f, 100.0f}};
    line.SetPoints(points, 2, 1.0f);
    line.RegisterSegments(grid);
    line.Translate(500.0f, 300.0f, &grid);
    EXPECT_EQ(line.GetSegmentStart(0), D3DXVECTOR2(600.0f, 400.0f));
    EXPECT_EQ(grid.GetCell(10, 10).GetSegmentCount(), 0);
    // The moved segment runs from x = 600 to 620 at y = 400, so it passes through cell (61, 40)
    // and does not merely touch it at an end.
    EXPECT_EQ(grid.GetCell(61, 40).GetSegmentCount(), 1);
}

} // namespace
