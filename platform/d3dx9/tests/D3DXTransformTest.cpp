/*
 * Checks how vectors pass through a matrix: which value stands in for a missing z or w, when the
 * result is divided by w, and how the array forms step through memory. Vectors are rows on the
 * left of the matrix, so in a product the left matrix acts first. Most inputs are small whole
 * numbers that divide evenly, which allows exact comparison. The array tests build on the single
 * forms: one works through known points in larger records, another compares each array call with
 * its single counterpart.
 */
#include "platform/d3dx9/tests/D3DXExpect.h"

#include <cstddef>
#include <cstring>

using d3dx_test::Near;
using d3dx_test::Rows;

namespace
{
// Scaling on the left, so the translation is not scaled: a point p becomes (2x + 1, 3y + 2, 4z +
// 3).
D3DXMATRIX ScaleThenTranslate()
{
    D3DXMATRIX scaling, translation;
    D3DXMatrixScaling(&scaling, 2.0f, 3.0f, 4.0f);
    D3DXMatrixTranslation(&translation, 1.0f, 2.0f, 3.0f);
    return scaling * translation;
}

// Projects view-space z into w, as a perspective matrix does.
const D3DXMATRIX kZIntoW = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0});

TEST(RowVectorTransform, ProductAppliesTheLeftMatrixFirst)
{
    D3DXMATRIX scaling, translation;
    D3DXMatrixScaling(&scaling, 2.0f, 3.0f, 4.0f);
    D3DXMatrixTranslation(&translation, 1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 p(1.0f, 1.0f, 1.0f);
    // Scaled first, (1, 1, 1) becomes (2, 3, 4) and then (3, 5, 7). Moved first, it becomes (2, 3,
    // 4) and is then scaled to (4, 9, 16).
    EXPECT_EQ(d3dx_test::TransformPoint(p, scaling * translation), D3DXVECTOR3(3.0f, 5.0f, 7.0f));
    EXPECT_EQ(d3dx_test::TransformPoint(p, translation * scaling), D3DXVECTOR3(4.0f, 9.0f, 16.0f));
    // The translation sits in the fourth row.
    EXPECT_EQ(translation._41, 1.0f);
    EXPECT_EQ(translation._43, 3.0f);
}

TEST(RowVectorTransform, Vec3TransformKeepsWAndCoordDividesByIt)
{
    // w takes the value of z, 2. The full transform returns it beside the undivided (2, 4, 2),
    // while the coordinate form divides by it and gives (1, 2, 1).
    const D3DXVECTOR3 p(2.0f, 4.0f, 2.0f);
    D3DXVECTOR4 full;
    EXPECT_EQ(D3DXVec3Transform(&full, &p, &kZIntoW), &full);
    EXPECT_EQ(full, D3DXVECTOR4(2.0f, 4.0f, 2.0f, 2.0f));
    D3DXVECTOR3 coord;
    EXPECT_EQ(D3DXVec3TransformCoord(&coord, &p, &kZIntoW), &coord);
    EXPECT_EQ(coord, D3DXVECTOR3(1.0f, 2.0f, 1.0f));
}

// A direction has no position, so w counts as 0 and the (1, 2, 3) in the fourth row must not reach
// the result.
TEST(RowVectorTransform, NormalsIgnoreTheTranslationRow)
{
    const D3DXMATRIX m = ScaleThenTranslate();
    const D3DXVECTOR3 n(1.0f, 1.0f, 1.0f);
    D3DXVECTOR3 out;
    EXPECT_EQ(D3DXVec3TransformNormal(&out, &n, &m), &out);
    EXPECT_EQ(out, D3DXVECTOR3(2.0f, 3.0f, 4.0f));
    const D3DXVECTOR2 n2(1.0f, 1.0f);
    D3DXVECTOR2 out2;
    EXPECT_EQ(D3DXVec2TransformNormal(&out2, &n2, &m), &out2);
    EXPECT_EQ(out2, D3DXVECTOR2(2.0f, 3.0f));
}

TEST(RowVectorTransform, Vec2TransformTreatsThePointAsZZeroWOne)
{
    const D3DXMATRIX m = ScaleThenTranslate();
    const D3DXVECTOR2 p(1.0f, 2.0f);
    D3DXVECTOR4 out;
    EXPECT_EQ(D3DXVec2Transform(&out, &p, &m), &out);
    // With z = 0 and w = 1 the point (1, 2) gives 2 + 1, 6 + 2 and 0 + 3. The output z is just the
    // translation.
    EXPECT_EQ(out, D3DXVECTOR4(3.0f, 8.0f, 3.0f, 1.0f));
    D3DXVECTOR2 coord;
    const D3DXVECTOR2 q(4.0f, 6.0f);
    // The 2 in the last place makes w = 2, so (4, 6) is halved. An identity matrix would not show
    // whether the division takes place.
    const D3DXMATRIX zeroZ = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2});
    EXPECT_EQ(D3DXVec2TransformCoord(&coord, &q, &zeroZ), &coord);
    EXPECT_EQ(coord, D3DXVECTOR2(2.0f, 3.0f));
}

// w scales the translation: with 0 it drops out, and with 2 it counts twice, so x is 2 + 2 * 1 =
// 4. Nothing is divided, and w comes out as it went in.
TEST(RowVectorTransform, Vec4TransformUsesAllFourComponents)
{
    const D3DXMATRIX m = ScaleThenTranslate();
    const D3DXVECTOR4 direction(1.0f, 1.0f, 1.0f, 0.0f);
    const D3DXVECTOR4 point(1.0f, 1.0f, 1.0f, 2.0f);
    D3DXVECTOR4 out;
    EXPECT_EQ(*D3DXVec4Transform(&out, &direction, &m), D3DXVECTOR4(2.0f, 3.0f, 4.0f, 0.0f));
    EXPECT_EQ(*D3DXVec4Transform(&out, &point, &m), D3DXVECTOR4(4.0f, 7.0f, 10.0f, 2.0f));
}

// Positions embedded in larger records, as vertex buffers hold them.
struct Record
{
    // The floats on both sides of the position are guards: a wrong stride or a write that is too
    // wide would change one of them.
    float before;
    D3DXVECTOR3 position;
    float after;
};

TEST(RowVectorTransformArray, HonoursByteStridesAndLeavesTheRestOfEachRecord)
{
    // The guards differ from record to record, -1, -3, -5 before and -2, -4, -6 after, so values
    // moved between records would be noticed too.
    Record records[3] = {{-1.0f, {2.0f, 4.0f, 2.0f}, -2.0f},
                         {-3.0f, {3.0f, 3.0f, 3.0f}, -4.0f},
                         {-5.0f, {8.0f, 0.0f, 4.0f}, -6.0f}};
    D3DXVECTOR3 packed[3];
    // Strides are in bytes and separate for output and input: here 12 bytes per packed result, but
    // a whole record per source point.
    EXPECT_EQ(D3DXVec3TransformCoordArray(packed, sizeof(D3DXVECTOR3), &records[0].position, sizeof(Record),
                                          &kZIntoW, 3),
              packed);
    EXPECT_EQ(packed[0], D3DXVECTOR3(1.0f, 2.0f, 1.0f));
    EXPECT_EQ(packed[1], D3DXVECTOR3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(packed[2], D3DXVECTOR3(2.0f, 0.0f, 1.0f));

    // In place, record stride on both sides.
    D3DXVec3TransformCoordArray(&records[0].position, sizeof(Record), &records[0].position, sizeof(Record),
                                &kZIntoW, 3);
    // The packed results of the first call serve as the expected values. Writing over the source
    // is allowed when both strides are equal, and the guards must survive it.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(records[i].position, packed[i]);
        EXPECT_EQ(records[i].before, -1.0f - 2.0f * static_cast<float>(i));
        EXPECT_EQ(records[i].after, -2.0f - 2.0f * static_cast<float>(i));
    }
}

TEST(RowVectorTransformArray, EveryArrayFormMatchesItsSingleForm)
{
    // The last factor copies z into w, so the coordinate forms have a real division to do: for the
    // 2D points z and w are both 3.
    const D3DXMATRIX m = ScaleThenTranslate() * kZIntoW;
    const D3DXVECTOR2 v2[2] = {{1.0f, 2.0f}, {-3.0f, 0.5f}};
    const D3DXVECTOR3 v3[2] = {{1.0f, 2.0f, 3.0f}, {-3.0f, 0.5f, 2.0f}};
    const D3DXVECTOR4 v4[2] = {{1.0f, 2.0f, 3.0f, 1.0f}, {-3.0f, 0.5f, 2.0f, 0.0f}};
    D3DXVECTOR4 out4[2];
    D3DXVECTOR3 out3[2];
    D3DXVECTOR2 out2[2];
    D3DXVECTOR4 one4;
    D3DXVECTOR3 one3;
    D3DXVECTOR2 one2;
    const unsigned s2 = sizeof(D3DXVECTOR2), s3 = sizeof(D3DXVECTOR3), s4 = sizeof(D3DXVECTOR4);

    D3DXVec2TransformArray(out4, s4, v2, s2, &m, 2);
    // The second element is compared because reaching it depends on both strides; the first would
    // match even if they were wrong.
    EXPECT_EQ(out4[1], *D3DXVec2Transform(&one4, &v2[1], &m));
    D3DXVec2TransformCoordArray(out2, s2, v2, s2, &m, 2);
    EXPECT_EQ(out2[1], *D3DXVec2TransformCoord(&one2, &v2[1], &m));
    D3DXVec2TransformNormalArray(out2, s2, v2, s2, &m, 2);
    EXPECT_EQ(out2[1], *D3DXVec2TransformNormal(&one2, &v2[1], &m));
    D3DXVec3TransformArray(out4, s4, v3, s3, &m, 2);
    EXPECT_EQ(out4[1], *D3DXVec3Transform(&one4, &v3[1], &m));
    D3DXVec3TransformNormalArray(out3, s3, v3, s3, &m, 2);
    EXPECT_EQ(out3[1], *D3DXVec3TransformNormal(&one3, &v3[1], &m));
    D3DXVec4TransformArray(out4, s4, v4, s4, &m, 2);
    EXPECT_EQ(out4[1], *D3DXVec4Transform(&one4, &v4[1], &m));
}

// A count of 0 still returns the output pointer but must not write even one element.
TEST(RowVectorTransformArray, ZeroCountTouchesNothing)
{
    D3DXVECTOR3 out(9.0f, 9.0f, 9.0f);
    const D3DXVECTOR3 in(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(D3DXVec3TransformCoordArray(&out, sizeof(out), &in, sizeof(in), &kZIntoW, 0), &out);
    EXPECT_EQ(out, D3DXVECTOR3(9.0f, 9.0f, 9.0f));
}
} // namespace
