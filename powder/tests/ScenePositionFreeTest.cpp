/*
 * Checks IsPositionFree, which answers whether a circle of a given radius at a point is clear of
 * the scene's lines and outside solid ground. The tests put lines into a new CCollisionScene and
 * query it at once, without stepping the physics. Two things can refuse a position: a segment
 * nearer than the radius, and the side of a closed outline the point lies on.
 */
#include "powder/scenes/CollisionScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// A closed hexagon around (cx, cy), its last point repeating the first: six segments.
std::vector<D3DXVECTOR2> Hexagon(float cx, float cy, float r)
{
    std::vector<D3DXVECTOR2> points;
    for (int k = 0; k <= 6; ++k)
    {
        // The modulo gives the seventh point angle 0 again, so it equals the first bit for bit;
        // the cosine and sine of a rounded full turn might not.
        const float a = 6.2831853f * static_cast<float>(k % 6) / 6.0f;
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return points;
}

class ScenePositionFree : public ::testing::Test
{
protected:
    CCollisionScene world;
    CGameScene& scene = world.Scene();
};

TEST_F(ScenePositionFree, ADistanceOfExactlyTheRadiusIsFreeAndAnyLessIsNot)
{
    CLineObject* pFloor = world.AddFloor(100.0f, 500.0f, 300.0f);
    const D3DXVECTOR2 p(300.0f, 340.0f);
    const float fDistance = pFloor->DistanceToSegment(0, p);
    ASSERT_GT(fDistance, 30.0f);
    EXPECT_EQ(1, scene.IsPositionFree(p, fDistance));
    // nextafter yields the smallest float above the distance, so the limit is tested without a
    // tolerance; 1e9 only gives the direction.
    EXPECT_EQ(0, scene.IsPositionFree(p, std::nextafter(fDistance, 1e9f)));
    EXPECT_EQ(1, scene.IsPositionFree(D3DXVECTOR2(1500.0f, 900.0f), 50.0f)) << "far from every line";
}

TEST_F(ScenePositionFree, AClosedOutlineOfFiveOrMoreSegmentsEnclosesItsInside)
{
    world.AddLine(Hexagon(800.0f, 500.0f, 100.0f));
    EXPECT_EQ(0, scene.IsPositionFree(D3DXVECTOR2(800.0f, 500.0f), 1.0f)) << "inside the solid";
    EXPECT_EQ(0, scene.IsPositionFree(D3DXVECTOR2(840.0f, 470.0f), 1.0f));
    EXPECT_EQ(1, scene.IsPositionFree(D3DXVECTOR2(1100.0f, 500.0f), 1.0f)) << "outside, away from it";
    // A point exactly on a corner has no direction to it; it must not poison the sum.
    EXPECT_EQ(0, scene.IsPositionFree(D3DXVECTOR2(900.0f, 500.0f), 0.0f));
}

TEST_F(ScenePositionFree, OutlinesOfFourSegmentsOrFewerNeverEnclose)
{
    world.AddBox(600.0f, 400.0f, 1000.0f, 700.0f);
    // The centre is 150 from the nearest sides, so radius 10 reaches none of them and radius 200
    // does.
    EXPECT_EQ(1, scene.IsPositionFree(D3DXVECTOR2(800.0f, 550.0f), 10.0f));
    EXPECT_EQ(0, scene.IsPositionFree(D3DXVECTOR2(800.0f, 550.0f), 200.0f)) << "its segments still count";
}

TEST_F(ScenePositionFree, AColouredOutlineCountsTheOtherWay)
{
    CLineObject* pCave = world.AddLine(Hexagon(800.0f, 500.0f, 100.0f));
    pCave->m_bHasColor = 1;
    EXPECT_EQ(1, scene.IsPositionFree(D3DXVECTOR2(800.0f, 500.0f), 1.0f)) << "its inside is open space";
    // The point is 200 from the nearest corner, so the refusal comes from the side it is on, not
    // from a segment in reach.
    EXPECT_EQ(0, scene.IsPositionFree(D3DXVECTOR2(1100.0f, 500.0f), 1.0f)) << "its outside is solid";
}

} // namespace
