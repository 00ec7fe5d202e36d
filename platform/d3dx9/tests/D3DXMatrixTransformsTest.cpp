/*
 * Checks D3DX matrix building against hand-worked answers. The first two tests fill a table with
 * finished matrices, send one point through each and compare the result within a tolerance, so a
 * wrong order of scaling, turning and moving shows up as a wrong point. Points are row vectors,
 * which puts the translation in the fourth row and makes the left matrix of a product act first.
 * The last test compares entries exactly instead, which works because its inputs are small whole
 * numbers.
 */
#include "platform/d3dx9/tests/D3DXExpect.h"

using d3dx_test::Near;
using d3dx_test::Rows;
using d3dx_test::TransformPoint;

namespace
{
// One row of a table: `in` sent through `matrix` must land on `out`. The matrix is held by value,
// so a row stays valid after the helper that built it has returned.
struct PointCase
{
    const char* name;
    D3DXMATRIX matrix;
    D3DXVECTOR3 in, out;
};

// Returns the matrix by value so that a table row can be built in one expression. A null pointer
// leaves that part of the transformation out; the angles are in radians and are passed directly.
D3DXMATRIX Transformation2D(const D3DXVECTOR2* scalingCentre, float scalingRotation,
                            const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotationCentre, float rotation,
                            const D3DXVECTOR2* translation)
{
    D3DXMATRIX m;
    // The D3DX functions return their output pointer so that calls can be nested, and this holds
    // them to it for every matrix built here.
    EXPECT_EQ(D3DXMatrixTransformation2D(&m, scalingCentre, scalingRotation, scaling, rotationCentre,
                                         rotation, translation),
              &m);
    return m;
}

// Takes one scaling factor for x and y and has no scaling centre, so the scaling is about the
// origin.
D3DXMATRIX Affine2D(float scaling, const D3DXVECTOR2* rotationCentre, float rotation,
                    const D3DXVECTOR2* translation)
{
    D3DXMATRIX m;
    EXPECT_EQ(D3DXMatrixAffineTransformation2D(&m, scaling, rotationCentre, rotation, translation), &m);
    return m;
}

TEST(Transformation2D, ScalesAboutItsCentreThenRotatesAboutItsCentreThenTranslates)
{
    const float quarter = D3DX_PI / 2;
    const D3DXVECTOR2 one(1, 1), scale(2, 3), stretchX(2, 1), rotationCentre(1, 0), move(10, 20), up5(0, 5);
    // In the "rotation centre" row, (2, 0) lies at (1, 0) from the centre (1, 0). A quarter turn
    // makes that (0, 1), and adding the centre back gives (1, 1).
    const PointCase cases[] = {
        // (2, 2): scaled about (1, 1) to (3, 4), a quarter turn about the origin gives (-4, 3), moved (6,
        // 23).
        {"full", Transformation2D(&one, 0, &scale, nullptr, quarter, &move), {2, 2, 0}, {6, 23, 0}},
        // Scaling along axes turned a quarter: x stays, y doubles.
        {"scaling rotation x",
         Transformation2D(nullptr, quarter, &stretchX, nullptr, 0, nullptr),
         {1, 0, 0},
         {1, 0, 0}},
        {"scaling rotation y",
         Transformation2D(nullptr, quarter, &stretchX, nullptr, 0, nullptr),
         {0, 1, 0},
         {0, 2, 0}},
        {"rotation centre",
         Transformation2D(nullptr, 0, nullptr, &rotationCentre, quarter, nullptr),
         {2, 0, 0},
         {1, 1, 0}},
        {"all null", Transformation2D(nullptr, 0, nullptr, nullptr, 0, nullptr), {3, -4, 5}, {3, -4, 5}},
        // (2, 0): scaled to (4, 0), turned about (1, 0) to (1, 3), moved to (1, 8); z is not scaled.
        {"affine", Affine2D(2, &rotationCentre, quarter, &up5), {2, 0, 1}, {1, 8, 1}},
        {"affine nulls", Affine2D(3, nullptr, 0, nullptr), {1, 2, 3}, {3, 6, 3}},
    };
    for (const PointCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(TransformPoint(c.in, c.matrix), c.out));
    }
    // Index 4 is the "all null" row, so a row inserted above it must move this index. The point
    // check allows rounding, while this one demands the exact identity.
    EXPECT_TRUE(D3DXMatrixIsIdentity(&cases[4].matrix));
}

TEST(Transformation3D, SameOrderWithQuaternionsAndVectors)
{
    const D3DXVECTOR3 zAxis(0, 0, 1), centre(1, 1, 1), scale(2, 2, 2), move(1, 1, 1), stretchX(2, 1, 1);
    D3DXQUATERNION quarterZ;
    // A positive quarter turn about z takes x to y, the same direction as the positive angles in
    // the 2D test.
    D3DXQuaternionRotationAxis(&quarterZ, &zAxis, D3DX_PI / 2);
    D3DXMATRIX affine, scaledAboutCentre, turnedScaling, full;
    // (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (1, 3, 1).
    D3DXMatrixAffineTransformation(&affine, 2, nullptr, &quarterZ, &move);
    // The distance from the centre is doubled: 1 + 2 * (2 - 1) = 3 on each axis.
    D3DXMatrixTransformation(&scaledAboutCentre, &centre, nullptr, &scale, nullptr, nullptr, nullptr);
    // The quaternion turns the axes of the scaling and not the point, so the factor 2 meant for x
    // acts along y, and a point on x stays where it is.
    D3DXMatrixTransformation(&turnedScaling, nullptr, &quarterZ, &stretchX, nullptr, nullptr, nullptr);
    D3DXMatrixTransformation(&full, nullptr, nullptr, &scale, &centre, &quarterZ, &move);
    const PointCase cases[] = {
        {"affine", affine, {1, 0, 0}, {1, 3, 1}},
        {"scaling centre", scaledAboutCentre, {2, 2, 2}, {3, 3, 3}},
        {"scaling rotation", turnedScaling, {0, 1, 0}, {0, 2, 0}},
        {"scaling rotation keeps x", turnedScaling, {1, 0, 0}, {1, 0, 0}},
        // (1, 0, 0) scaled to (2, 0, 0), turned about (1, 1, 1) to (2, 2, 0), moved to (3, 3, 1).
        {"full", full, {1, 0, 0}, {3, 3, 1}},
    };
    for (const PointCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(TransformPoint(c.in, c.matrix), c.out));
    }
}

TEST(MatrixBasics, IdentityTransposeScalingTranslation)
{
    D3DXMATRIX m;
    EXPECT_EQ(D3DXMatrixIdentity(&m), &m);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
    // Even 1e-7 in one entry must be noticed: the identity test compares exactly, with no
    // tolerance.
    m._43 = 1e-7f;
    EXPECT_FALSE(D3DXMatrixIsIdentity(&m));

    const D3DXMATRIX a = Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    D3DXMATRIX t;
    EXPECT_EQ(D3DXMatrixTranspose(&t, &a), &t);
    EXPECT_EQ(t, Rows({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));

    D3DXMATRIX product, transposedProduct;
    // An asymmetric matrix, so swapped factors or a missed transpose change the result. The first
    // entry of the product is 1*0 + 2*2 + 3*0 + 4*1 = 8.
    const D3DXMATRIX b = Rows({0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0, 1, 2, 3, 1});
    D3DXMatrixMultiply(&product, &a, &b);
    EXPECT_EQ(product, Rows({8, 9, 21, 4, 20, 21, 45, 8, 32, 33, 69, 12, 44, 45, 93, 16}));
    EXPECT_EQ(D3DXMatrixMultiplyTranspose(&transposedProduct, &a, &b), &transposedProduct);
    EXPECT_EQ(transposedProduct, *D3DXMatrixTranspose(&t, &product));

    EXPECT_EQ(*D3DXMatrixScaling(&m, 2, 3, 4), Rows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}));
    EXPECT_EQ(*D3DXMatrixTranslation(&m, 5, 6, 7), Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));
    // A zero axis has no direction to normalise. The result must be the identity even though the
    // angle is not zero.
    const D3DXVECTOR3 noAxis(0, 0, 0);
    EXPECT_TRUE(D3DXMatrixIsIdentity(D3DXMatrixRotationAxis(&m, &noAxis, 1.0f)));
}
} // namespace
