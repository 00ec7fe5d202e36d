/*
 * Checks planes stored as (a, b, c, d), where a point lies on the plane when a*x + b*y + c*z + d =
 * 0. The tests build planes, measure points against them, cut them with lines and move them with a
 * matrix.
 */
#include "platform/d3dx9/tests/D3DXExpect.h"

using d3dx_test::Near;

namespace
{
TEST(Plane, BuiltFromPointsAndNormals)
{
    // The edges b - a and c - a are x and y, their cross product is z, and d = -5 puts the points
    // on the plane.
    const D3DXVECTOR3 a(0, 0, 5), b(1, 0, 5), c(0, 1, 5);
    D3DXPLANE plane;
    EXPECT_EQ(D3DXPlaneFromPoints(&plane, &a, &b, &c), &plane);
    EXPECT_EQ(plane, D3DXPLANE(0, 0, 1, -5));
    // For z = 7 the coordinate form takes w as 1 and gives 7 - 5 = 2, and the normal form takes w
    // as 0 and gives 7. With w = 2 the full form gives 7 - 10 = -3.
    const D3DXVECTOR3 above(3, 4, 7);
    EXPECT_EQ(D3DXPlaneDotCoord(&plane, &above), 2.0f);
    EXPECT_EQ(D3DXPlaneDotNormal(&plane, &above), 7.0f);
    const D3DXVECTOR4 homogeneous(3, 4, 7, 2);
    EXPECT_EQ(D3DXPlaneDot(&plane, &homogeneous), -3.0f);

    // The normal is used at its given length. Normalising then divides d as well: (0, 2, 0, -2)
    // becomes (0, 1, 0, -1).
    const D3DXVECTOR3 point(1, 1, 1), normal(0, 2, 0);
    D3DXPlaneFromPointNormal(&plane, &point, &normal);
    EXPECT_EQ(plane, D3DXPLANE(0, 2, 0, -2));
    EXPECT_EQ(*D3DXPlaneNormalize(&plane, &plane), D3DXPLANE(0, 1, 0, -1));
    // The default plane is all zeros and has no length to divide by, so it must come back
    // unchanged.
    const D3DXPLANE degenerate;
    EXPECT_EQ(*D3DXPlaneNormalize(&plane, &degenerate), degenerate);
    EXPECT_EQ(*D3DXPlaneScale(&plane, &plane, 3.0f), D3DXPLANE(0, 0, 0, 0));
}

TEST(Plane, LineIntersectionAndParallelLines)
{
    const D3DXPLANE groundZ(0, 0, 1, 0);
    // The line runs on past its second point: z falls by 4 per step, so it reaches 0 after 2.5
    // steps, at x = 2 + 2.5 * 2 = 7.
    const D3DXVECTOR3 from(2, 3, 10), to(4, 3, 6);
    D3DXVECTOR3 hit(9, 9, 9);
    EXPECT_EQ(D3DXPlaneIntersectLine(&hit, &groundZ, &from, &to), &hit);
    EXPECT_TRUE(Near(hit, D3DXVECTOR3(7, 3, 0)));
    const D3DXVECTOR3 alongA(0, 0, 1), alongB(5, 5, 1);
    // Known values show that a parallel line returns null and leaves the output untouched.
    hit = D3DXVECTOR3(9, 9, 9);
    EXPECT_EQ(D3DXPlaneIntersectLine(&hit, &groundZ, &alongA, &alongB), nullptr);
    EXPECT_EQ(hit, D3DXVECTOR3(9, 9, 9));
}

TEST(Plane, TransformWithInverseTranspose)
{
    // Moving the plane z = 0 up by 5: transform by the inverse transpose of the translation.
    D3DXMATRIX translation, inverse, inverseTranspose;
    D3DXMatrixTranslation(&translation, 0, 0, 5);
    D3DXMatrixInverse(&inverse, nullptr, &translation);
    // The transpose moves the inverse's -5 from the fourth row to the fourth column, where the
    // plane's c = 1 carries it into d.
    D3DXMatrixTranspose(&inverseTranspose, &inverse);
    const D3DXPLANE ground(0, 0, 1, 0);
    D3DXPLANE moved;
    EXPECT_EQ(D3DXPlaneTransform(&moved, &ground, &inverseTranspose), &moved);
    EXPECT_EQ(moved, D3DXPLANE(0, 0, 1, -5));
}
} // namespace
