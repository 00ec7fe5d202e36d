/*
 * Ties points to triangles through vertex weights, so that they move with a deforming body.
 * TPointOnFace does this for one point, and CPowderTextureGrid lays a lattice of such points over
 * a body's bounding box and recomputes them in Update. Points keep the addresses of the vertices,
 * so the balls must outlive the grid.
 */
#include "SceneFixture.h"

#include "powder/Bodies/PowderTextureGrid.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BasicBall.h"
#include "testkit/AssertCatcher.h"

#include <gtest/gtest.h>

namespace
{

TEST(PointOnFace, WeightsReproduceThePointInsideAndOutsideTheTriangle)
{
    D3DXVECTOR2 v1(0, 0);
    D3DXVECTOR2 v2(4, 0);
    D3DXVECTOR2 v3(0, 2);
    // The second point lies far outside and needs weights beyond 0 to 1: -1.75, -0.75 and 3.5 for
    // v1, v2 and v3. They still add up to 1 and must not be clamped.
    for (const D3DXVECTOR2& p : {D3DXVECTOR2(1, 0.5f), D3DXVECTOR2(-3, 7), D3DXVECTOR2(4, 0)})
    {
        TPointOnFace point;
        ASSERT_TRUE(point.Bind(p, &v1, &v2, &v3));
        EXPECT_FLOAT_EQ(p.x, point.Evaluate().x);
        EXPECT_FLOAT_EQ(p.y, point.Evaluate().y);
    }
    TPointOnFace corner;
    ASSERT_TRUE(corner.Bind(D3DXVECTOR2(4, 0), &v1, &v2, &v3));
    EXPECT_FLOAT_EQ(1.0f, corner.m_fU);
    EXPECT_FLOAT_EQ(0.0f, corner.m_fV);
    // The point follows the triangle.
    v2 = D3DXVECTOR2(8, 2);
    EXPECT_EQ(D3DXVECTOR2(8, 2), corner.Evaluate());
}

TEST(PointOnFace, MissingVertexAndFlatTriangleAreRefused)
{
    D3DXVECTOR2 v1(0, 0);
    D3DXVECTOR2 v2(1, 1);
    D3DXVECTOR2 v3(2, 2);
    TPointOnFace point;
    EXPECT_RUNTIME_ASSERT(point.Bind(D3DXVECTOR2(), &v1, nullptr, &v3), "pV2");
    // These corners lie on one line, so the area that the weights are divided by is zero.
    EXPECT_RUNTIME_ASSERT(point.Bind(D3DXVECTOR2(), &v1, &v2, &v3), "ABS( fDiv ) > EPSILON");
    EXPECT_FALSE(point.IsBound());
    float u = 0.0f;
    float v = 0.0f;
    EXPECT_FALSE(BarycentricWeights(D3DXVECTOR2(), v1, v2, v3, &u, &v));
}

TEST_F(SceneTest, TextureGridCoversTheBodyAndFollowsIt)
{
    CPowderBall* p = NewPowder();
    ASSERT_EQ(1, p->BuildGrid(D3DXVECTOR2(0, 0), D3DXVECTOR2(0, 0), 2.5f, 2, 2));
    CPowderTextureGrid grid;
    grid.Build(*p, 3, 3);
    ASSERT_EQ(9, grid.m_Points.GetSize());
    // The box of the discs: the ball centres at +-2.5 widened by the radius.
    EXPECT_EQ(D3DXVECTOR2(-5, -5), grid.m_Points[0].m_vPoint);
    // Points run row by row from the bottom left, 5 apart: index 2 is (5, -5), 4 the centre and 7
    // (0, 5).
    EXPECT_EQ(D3DXVECTOR2(5, 5), grid.m_Points[8].m_vPoint);
    EXPECT_EQ(D3DXVECTOR2(0, 0), grid.m_Points[4].m_vPoint);
    EXPECT_EQ(D3DXVECTOR2(0, -5), grid.m_Points[1].m_vPoint);
    for (const TPointOnFace& point : grid.m_Points)
    {
        ASSERT_TRUE(point.IsBound());
        EXPECT_EQ(p, point.m_pOwner);
        EXPECT_NEAR(point.m_vPoint.x, point.Evaluate().x, 1e-4f);
        EXPECT_NEAR(point.m_vPoint.y, point.Evaluate().y, 1e-4f);
    }
    // The centre lies on the diagonal both elements share: the first element wins the tie.
    EXPECT_EQ(&p->m_Elements[0]->m_pBall2->m_vPos, grid.m_Points[4].m_pV3);
    EXPECT_EQ(&p->m_Elements[1]->m_pBall2->m_vPos, grid.m_Points[2].m_pV3) << "the bottom right corner";

    // Must be a copy, because Update overwrites m_vPoint: (0, 5) becomes (10, 2).
    const D3DXVECTOR2 before = grid.m_Points[7].m_vPoint;
    for (CBasicBall* pBall : p->m_Balls)
        pBall->m_vPos += D3DXVECTOR2(10, -3);
    grid.Update();
    EXPECT_NEAR(before.x + 10.0f, grid.m_Points[7].m_vPoint.x, 1e-4f);
    EXPECT_NEAR(before.y - 3.0f, grid.m_Points[7].m_vPoint.y, 1e-4f);

    CPowderTextureGrid empty;
    empty.Build(*NewPowder(), 3, 3);
    EXPECT_TRUE(empty.m_Points.IsEmpty());
}

} // namespace
