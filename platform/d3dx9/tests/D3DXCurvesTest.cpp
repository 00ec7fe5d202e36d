/*
 * Checks the D3DX curve, blend, normalise and basic vector helpers against values worked out by
 * hand. One table of Hermite cases drives the 3D function and, through vectors built from the same
 * numbers, the 2D and 4D ones, so the three sizes must agree. Exact equality is used where the
 * arithmetic should leave no rounding error, and a small tolerance elsewhere. Zero and tiny
 * vectors are tested apart, because dividing by their length could give NaN or lose the direction.
 */
#include "platform/d3dx9/tests/D3DXExpect.h"

#include <cmath>

using d3dx_test::Near;

namespace
{
// v1 and v2 are the end points and t1 and t2 their tangents; s runs from 0 at v1 to 1 at v2.
struct HermiteCase
{
    const char* name;
    D3DXVECTOR3 v1, t1, v2, t2;
    float s;
    // The sum h1*v1 + h2*t1 + h3*v2 + h4*t2. For "quarter", x = 0.84375*1 + 0.140625*1 + 0.15625*3
    // - 0.046875*0 = 1.453125.
    D3DXVECTOR3 expected;
};

// Basis at s: h1 = 2s^3 - 3s^2 + 1, h2 = s^3 - 2s^2 + s, h3 = -2s^3 + 3s^2, h4 = s^3 - s^2.
const HermiteCase kHermiteCases[] = {
    {"start", {1, 2, 3}, {9, 9, 9}, {3, 2, 1}, {7, 7, 7}, 0.0f, {1, 2, 3}},
    {"end", {1, 2, 3}, {9, 9, 9}, {3, 2, 1}, {7, 7, 7}, 1.0f, {3, 2, 1}},
    // h = (0.5, 0.125, 0.5, -0.125): the ease-in bump of the camera roll.
    {"rise half way", {0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {0, 0, 0}, 0.5f, {0.5625f, 0, 0}},
    {"fall half way", {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {-0.5f, 0, 0}, 0.5f, {0.5625f, 0, 0}},
    // h = (0.84375, 0.140625, 0.15625, -0.046875).
    {"quarter", {1, 2, 3}, {1, 0, 0}, {3, 2, 1}, {0, 1, 0}, 0.25f, {1.453125f, 1.953125f, 2.6875f}},
    // Zero tangents give the smoothstep blend 3s^2 - 2s^3.
    {"smoothstep", {0, 10, -4}, {0, 0, 0}, {1, 20, 4}, {0, 0, 0}, 0.75f, {0.84375f, 18.4375f, 2.75f}},
};

TEST(Hermite, Vec3MatchesHandComputedBasis)
{
    for (const HermiteCase& c : kHermiteCases)
    {
        SCOPED_TRACE(c.name);
        D3DXVECTOR3 out;
        EXPECT_EQ(D3DXVec3Hermite(&out, &c.v1, &c.t1, &c.v2, &c.t2, c.s), &out);
        EXPECT_TRUE(Near(out, c.expected));
    }
}

TEST(Hermite, Vec2AndVec4AgreeWithVec3)
{
    for (const HermiteCase& c : kHermiteCases)
    {
        SCOPED_TRACE(c.name);
        const D3DXVECTOR2 v1(c.v1.x, c.v1.y), t1(c.t1.x, c.t1.y), v2(c.v2.x, c.v2.y), t2(c.t2.x, c.t2.y);
        D3DXVECTOR2 out2;
        EXPECT_EQ(D3DXVec2Hermite(&out2, &v1, &t1, &v2, &t2, c.s), &out2);
        EXPECT_TRUE(Near(out2, D3DXVECTOR2(c.expected.x, c.expected.y)));
        // Points carry w = 1 and tangents w = 0. Since h1 + h3 = 1 for every s, the result must
        // keep w = 1.
        const D3DXVECTOR4 w1(c.v1, 1.0f), u1(c.t1, 0.0f), w2(c.v2, 1.0f), u2(c.t2, 0.0f);
        D3DXVECTOR4 out4;
        EXPECT_EQ(D3DXVec4Hermite(&out4, &w1, &u1, &w2, &u2, c.s), &out4);
        EXPECT_TRUE(Near(out4, D3DXVECTOR4(c.expected, 1.0f)));
    }
}

TEST(Hermite, EndpointsAreExact)
{
    const D3DXVECTOR3 v1(0.1f, -7.3f, 1e6f), t1(3.0f, 5.0f, -2.0f), v2(123.456f, 0.3f, -1e-3f),
        t2(-8.0f, 1.0f, 9.0f);
    D3DXVECTOR3 out;
    // No tolerance here: the basis is (1, 0, 0, 0) at s = 0 and (0, 0, 1, 0) at s = 1. A form such
    // as v1 + (v2 - v1) would fail in z, where -0.001 is lost beside 1e6 in float.
    EXPECT_EQ(*D3DXVec3Hermite(&out, &v1, &t1, &v2, &t2, 0.0f), v1);
    EXPECT_EQ(*D3DXVec3Hermite(&out, &v1, &t1, &v2, &t2, 1.0f), v2);
}

TEST(CatmullRom, PassesThroughTheInnerPointsWithCentralTangents)
{
    struct Case
    {
        float p0, p1, p2, p3, s, expected;
    };
    // Equivalent to Hermite from p1 to p2 with tangents (p2 - p0) / 2 and (p3 - p1) / 2.
    const Case cases[] = {
        {0, 1, 2, 3, 0.5f, 1.5f}, {0, 0, 1, 1, 0.5f, 0.5f}, {0, 1, 0, 0, 0.5f, 0.5625f},
        {5, 1, 2, 9, 0.0f, 1.0f}, {5, 1, 2, 9, 1.0f, 2.0f},
    };
    // The third case has tangents (0 - 0) / 2 = 0 and (0 - 1) / 2 = -0.5, giving 0.5 * 1 - 0.125 *
    // -0.5 = 0.5625.
    for (const Case& c : cases)
    {
        const D3DXVECTOR3 v0(c.p0, 0, 0), v1(c.p1, 0, 0), v2(c.p2, 0, 0), v3(c.p3, 0, 0);
        D3DXVECTOR3 out;
        EXPECT_EQ(D3DXVec3CatmullRom(&out, &v0, &v1, &v2, &v3, c.s), &out);
        EXPECT_NEAR(out.x, c.expected, 1e-6f);
        // The same numbers now go in y, and below in w, so the last component of each size is
        // covered too.
        const D3DXVECTOR2 w0(0, c.p0), w1(0, c.p1), w2(0, c.p2), w3(0, c.p3);
        D3DXVECTOR2 out2;
        EXPECT_NEAR(D3DXVec2CatmullRom(&out2, &w0, &w1, &w2, &w3, c.s)->y, c.expected, 1e-6f);
        const D3DXVECTOR4 u0(0, 0, 0, c.p0), u1(0, 0, 0, c.p1), u2(0, 0, 0, c.p2), u3(0, 0, 0, c.p3);
        D3DXVECTOR4 out4;
        EXPECT_NEAR(D3DXVec4CatmullRom(&out4, &u0, &u1, &u2, &u3, c.s)->w, c.expected, 1e-6f);
    }
}

TEST(LerpAndBaryCentric, BlendTowardsTheOtherPoints)
{
    const D3DXVECTOR2 a2(0, 10), b2(4, 20), c2(-2, 0);
    const D3DXVECTOR3 a3(1, 2, 3), b3(3, 6, 11), c3(1, 0, 3);
    const D3DXVECTOR4 a4(1, 2, 3, 4), b4(3, 6, 11, 0), c4(0, 0, 0, 0);
    D3DXVECTOR2 o2;
    D3DXVECTOR3 o3;
    D3DXVECTOR4 o4;
    EXPECT_EQ(*D3DXVec2Lerp(&o2, &a2, &b2, 0.25f), D3DXVECTOR2(1, 12.5f));
    EXPECT_EQ(*D3DXVec3Lerp(&o3, &a3, &b3, 0.5f), D3DXVECTOR3(2, 4, 7));
    // A factor above 1 extrapolates instead of clamping: x = 1 + 1.5 * 2 = 4 and w = 4 - 1.5 * 4 =
    // -2.
    EXPECT_EQ(*D3DXVec4Lerp(&o4, &a4, &b4, 1.5f), D3DXVECTOR4(4, 8, 15, -2));
    // Computes a + f * (b - a) + g * (c - a): x = 0 + 0.5 * 4 + 0.25 * -2 = 1.5.
    EXPECT_EQ(*D3DXVec2BaryCentric(&o2, &a2, &b2, &c2, 0.5f, 0.25f), D3DXVECTOR2(1.5f, 12.5f));
    EXPECT_EQ(*D3DXVec3BaryCentric(&o3, &a3, &b3, &c3, 0.5f, 0.5f), D3DXVECTOR3(2, 3, 7));
    EXPECT_EQ(*D3DXVec4BaryCentric(&o4, &a4, &b4, &c4, 0.0f, 1.0f), c4);
}

TEST(Normalize, UnitLengthAndZeroStaysZero)
{
    D3DXVECTOR2 v2(3.0f, -4.0f);
    EXPECT_EQ(D3DXVec2Normalize(&v2, &v2), &v2);
    EXPECT_TRUE(Near(v2, D3DXVECTOR2(0.6f, -0.8f)));
    D3DXVECTOR3 v3(0.0f, 0.0f, -5.0f);
    EXPECT_EQ(*D3DXVec3Normalize(&v3, &v3), D3DXVECTOR3(0.0f, 0.0f, -1.0f));
    D3DXVECTOR4 v4(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(Near(*D3DXVec4Normalize(&v4, &v4), D3DXVECTOR4(0.5f, 0.5f, 0.5f, 0.5f)));

    // A body exactly at the centre asks for the direction of a zero vector: no NaN may come back.
    const D3DXVECTOR2 zero2;
    const D3DXVECTOR3 zero3;
    const D3DXVECTOR4 zero4;
    // Filled with 7 so that a function which returns without writing its output fails the
    // comparison.
    D3DXVECTOR2 o2(7.0f, 7.0f);
    D3DXVECTOR3 o3(7.0f, 7.0f, 7.0f);
    D3DXVECTOR4 o4(7.0f, 7.0f, 7.0f, 7.0f);
    EXPECT_EQ(*D3DXVec2Normalize(&o2, &zero2), zero2);
    EXPECT_EQ(*D3DXVec3Normalize(&o3, &zero3), zero3);
    EXPECT_EQ(*D3DXVec4Normalize(&o4, &zero4), zero4);
    D3DXQUATERNION q(7.0f, 7.0f, 7.0f, 7.0f);
    const D3DXQUATERNION zeroQ;
    EXPECT_EQ(*D3DXQuaternionNormalize(&q, &zeroQ), zeroQ);
}

TEST(Normalize, VerySmallVectorsKeepTheirDirection)
{
    // The squared length is 9e-38 + 1.6e-37 = 2.5e-37, still a normal float, so a cut-off that
    // treated small vectors as zero would fail here.
    const D3DXVECTOR2 small(3e-19f, -4e-19f);
    D3DXVECTOR2 out;
    D3DXVec2Normalize(&out, &small);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
    EXPECT_TRUE(Near(out, D3DXVECTOR2(0.6f, -0.8f)));
}

TEST(VectorBasics, LengthDotCrossMinMax)
{
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), a(1, 5, -3), b(2, -1, 4);
    D3DXVECTOR3 out;
    EXPECT_EQ(*D3DXVec3Cross(&out, &x, &y), D3DXVECTOR3(0, 0, 1));
    // x = 5 * 4 - (-3) * (-1) = 17; swapping the operands would flip every sign.
    EXPECT_EQ(*D3DXVec3Cross(&out, &a, &b), D3DXVECTOR3(17, -10, -11));
    EXPECT_EQ(D3DXVec3Dot(&a, &b), -15.0f);
    EXPECT_EQ(D3DXVec3LengthSq(&a), 35.0f);
    EXPECT_EQ(*D3DXVec3Minimize(&out, &a, &b), D3DXVECTOR3(1, -1, -3));
    EXPECT_EQ(*D3DXVec3Maximize(&out, &a, &b), D3DXVECTOR3(2, 5, 4));
    const D3DXVECTOR2 p(3, 4), q(-4, 3);
    EXPECT_EQ(D3DXVec2Length(&p), 5.0f);
    // p.x * q.y - p.y * q.x = 9 + 16 = 25, positive when q lies counter-clockwise from p.
    EXPECT_EQ(D3DXVec2CCW(&p, &q), 25.0f);
    EXPECT_EQ(D3DXVec2CCW(&q, &p), -25.0f);
    EXPECT_EQ(D3DXVec2Dot(&p, &q), 0.0f);
    const D3DXVECTOR4 r(1, 2, 2, 4);
    EXPECT_EQ(D3DXVec4Length(&r), 5.0f);
}
} // namespace
