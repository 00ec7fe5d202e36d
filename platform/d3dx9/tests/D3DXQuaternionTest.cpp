/*
 * Checks quaternion interpolation, conversion to and from axes, angles and matrices, and the
 * algebra beneath them. Quaternions are stored as x, y, z, w, where a turn by an angle has the
 * axis times the sine of half the angle in the first three and the cosine of that half in w.
 * Because q and -q are the same rotation, the sign matters throughout: interpolation may flip it
 * to take the shorter way, and a trip through a matrix loses it. Expected values are worked by
 * hand or reached by a second route, such as single-axis matrices.
 */
#include "platform/d3dx9/tests/D3DXExpect.h"

#include <cmath>

using d3dx_test::Near;
using d3dx_test::TransformPoint;

namespace
{
// Sine and cosine of 45 degrees, the half angle of a quarter turn.
constexpr float kHalfSqrt2 = 0.70710678f;

// The unit quaternion for a turn about z by `angle` radians. The angle is halved here, so callers
// pass the whole turn.
D3DXQUATERNION AboutZ(float angle)
{
    return D3DXQUATERNION(0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2));
}

// One interpolation from `from` to `to` at `t`, with the result expected including its sign.
struct SlerpCase
{
    const char* name;
    D3DXQUATERNION from, to;
    float t;
    D3DXQUATERNION expected;
};

// Half of a quarter turn is 45 degrees, so its entries are the sine and cosine of 22.5 degrees,
// 0.3827 and 0.9239. A quarter of it uses 11.25 degrees, giving 0.1951 and 0.9808.
const SlerpCase kSlerpCases[] = {
    {"t 0", {0, 0, 0, 1}, {0, 0, kHalfSqrt2, kHalfSqrt2}, 0.0f, {0, 0, 0, 1}},
    {"t 1", {0, 0, 0, 1}, {0, 0, kHalfSqrt2, kHalfSqrt2}, 1.0f, {0, 0, kHalfSqrt2, kHalfSqrt2}},
    {"half of a quarter turn",
     {0, 0, 0, 1},
     {0, 0, kHalfSqrt2, kHalfSqrt2},
     0.5f,
     {0, 0, 0.38268343f, 0.92387953f}},
    {"quarter of a quarter turn",
     {0, 0, 0, 1},
     {0, 0, kHalfSqrt2, kHalfSqrt2},
     0.25f,
     {0, 0, 0.19509032f, 0.98078528f}},
    // The same quarter turn written with the opposite sign: the shorter arc is taken.
    {"opposite sign half",
     {0, 0, 0, 1},
     {0, 0, -kHalfSqrt2, -kHalfSqrt2},
     0.5f,
     {0, 0, 0.38268343f, 0.92387953f}},
    {"opposite sign t 1",
     {0, 0, 0, 1},
     {0, 0, -kHalfSqrt2, -kHalfSqrt2},
     1.0f,
     {0, 0, kHalfSqrt2, kHalfSqrt2}},
    // Half turn: the quaternions are perpendicular (dot 0).
    {"half turn", {0, 0, 0, 1}, {0, 0, 1, 0}, 0.5f, {0, 0, kHalfSqrt2, kHalfSqrt2}},
    // Antipodal: q and -q are one rotation, so every t gives it back.
    {"antipodal t 0.3",
     {0, kHalfSqrt2, 0, kHalfSqrt2},
     {0, -kHalfSqrt2, 0, -kHalfSqrt2},
     0.3f,
     {0, kHalfSqrt2, 0, kHalfSqrt2}},
    {"antipodal t 0",
     {0, kHalfSqrt2, 0, kHalfSqrt2},
     {0, -kHalfSqrt2, 0, -kHalfSqrt2},
     0.0f,
     {0, kHalfSqrt2, 0, kHalfSqrt2}},
    {"antipodal t 1",
     {0, kHalfSqrt2, 0, kHalfSqrt2},
     {0, -kHalfSqrt2, 0, -kHalfSqrt2},
     1.0f,
     {0, kHalfSqrt2, 0, kHalfSqrt2}},
    // Equal keys, as a held pose between two key frames gives.
    {"equal", {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, 0.7f, {0.5f, 0.5f, 0.5f, 0.5f}},
    // Almost equal: sin(theta) is tiny; the result is still the rotation half way.
    {"almost equal", {0, 0, 0, 1}, {0, 0, 0.0005f, 0.999999875f}, 0.5f, {0, 0, 0.00025f, 0.99999997f}},
};

TEST(QuaternionSlerp, MatchesHandComputedRotations)
{
    for (const SlerpCase& c : kSlerpCases)
    {
        SCOPED_TRACE(c.name);
        D3DXQUATERNION out;
        EXPECT_EQ(D3DXQuaternionSlerp(&out, &c.from, &c.to, c.t), &out);
        EXPECT_TRUE(Near(out, c.expected));
        // The length is checked as well, since a result that is not a unit quaternion would bring
        // scaling into a matrix made from it.
        EXPECT_NEAR(D3DXQuaternionLength(&out), 1.0f, 1e-5f);
    }
}

// Same hemisphere means a positive dot product, so no sign is flipped. With a negative one the
// result at t = 1 is -to, as the "opposite sign t 1" row shows. Exact equality demands that the
// blend weights are precisely 0 and 1 at the ends.
TEST(QuaternionSlerp, EndpointsAreExactWhenBothAreInTheSameHemisphere)
{
    const D3DXQUATERNION from = AboutZ(0.3f);
    D3DXQUATERNION to;
    const D3DXVECTOR3 axis(1.0f, 2.0f, -0.5f);
    D3DXQuaternionRotationAxis(&to, &axis, 1.2f);
    D3DXQUATERNION out;
    EXPECT_EQ(*D3DXQuaternionSlerp(&out, &from, &to, 0.0f), from);
    EXPECT_EQ(*D3DXQuaternionSlerp(&out, &from, &to, 1.0f), to);
}

TEST(QuaternionSlerp, ConstantAngularSpeed)
{
    // Every step of t turns the same angle: t = 0.1 of a 120 degree turn is 12 degrees.
    const D3DXQUATERNION from = AboutZ(0.0f), to = AboutZ(2.0943951f);
    // A normalised linear blend would fail here: at t = 0.1 it turns about 10.4 degrees and not
    // 12.
    for (float t : {0.1f, 0.35f, 0.8f})
    {
        D3DXQUATERNION out;
        D3DXQuaternionSlerp(&out, &from, &to, t);
        EXPECT_TRUE(Near(out, AboutZ(2.0943951f * t)));
    }
}

// The axis need not have unit length, as the rows with lengths 2 and 3 show. For three quarters
// about -x the half angle is 135 degrees: the sine 0.7071 times -1 gives x, and the cosine gives w
// = -0.7071.
struct AxisCase
{
    const char* name;
    D3DXVECTOR3 axis;
    float angle;
    D3DXQUATERNION expected;
};

// Half turns have a zero or negative trace and exercise every branch of the matrix conversion.
const AxisCase kAxisCases[] = {
    {"identity", {0, 0, 1}, 0.0f, {0, 0, 0, 1}},
    {"quarter about z", {0, 0, 2}, D3DX_PI / 2, {0, 0, kHalfSqrt2, kHalfSqrt2}},
    {"half about x", {1, 0, 0}, D3DX_PI, {1, 0, 0, 0}},
    {"half about y", {0, 3, 0}, D3DX_PI, {0, 1, 0, 0}},
    {"half about z", {0, 0, 1}, D3DX_PI, {0, 0, 1, 0}},
    {"two thirds about the diagonal", {1, 1, 1}, 2.0943951f, {0.5f, 0.5f, 0.5f, 0.5f}},
    {"three quarters about -x", {-1, 0, 0}, 3 * D3DX_PI / 2, {-0.70710678f, 0, 0, -0.70710678f}},
};

TEST(QuaternionRotation, AxisAngleMatrixAndBackAgree)
{
    for (const AxisCase& c : kAxisCases)
    {
        SCOPED_TRACE(c.name);
        D3DXQUATERNION q;
        EXPECT_EQ(D3DXQuaternionRotationAxis(&q, &c.axis, c.angle), &q);
        // Compared with its sign, so a negative w must be kept and not turned positive.
        EXPECT_TRUE(Near(q, c.expected));

        D3DXMATRIX fromQuaternion, fromAxis;
        EXPECT_EQ(D3DXMatrixRotationQuaternion(&fromQuaternion, &q), &fromQuaternion);
        EXPECT_EQ(D3DXMatrixRotationAxis(&fromAxis, &c.axis, c.angle), &fromAxis);
        // The matrix made through the quaternion and the one made straight from axis and angle
        // must agree, which checks the two conversions against each other.
        EXPECT_TRUE(Near(fromQuaternion, fromAxis));

        D3DXQUATERNION back;
        // The matrix does not record which of q and -q made it, so the answer may have either sign
        // and is brought to the side of q before comparing.
        EXPECT_EQ(D3DXQuaternionRotationMatrix(&back, &fromQuaternion), &back);
        // q and -q are the same rotation.
        if (D3DXQuaternionDot(&back, &q) < 0.0f)
            back = -back;
        EXPECT_TRUE(Near(back, q));
    }
}

TEST(QuaternionRotation, MatchesTheSingleAxisMatrices)
{
    D3DXQUATERNION q;
    D3DXMATRIX fromQuaternion, expected;
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // The inner call fills q and returns its address, so the matrix is built from the finished
    // quaternion.
    D3DXMatrixRotationQuaternion(&fromQuaternion, D3DXQuaternionRotationAxis(&q, &x, 0.4f));
    EXPECT_TRUE(Near(fromQuaternion, *D3DXMatrixRotationX(&expected, 0.4f)));
    D3DXMatrixRotationQuaternion(&fromQuaternion, D3DXQuaternionRotationAxis(&q, &y, 0.4f));
    EXPECT_TRUE(Near(fromQuaternion, *D3DXMatrixRotationY(&expected, 0.4f)));
    D3DXMatrixRotationQuaternion(&fromQuaternion, D3DXQuaternionRotationAxis(&q, &z, 0.4f));
    EXPECT_TRUE(Near(fromQuaternion, *D3DXMatrixRotationZ(&expected, 0.4f)));
    // A positive quarter turn about x takes y to z, about y takes z to x, about z takes x to y.
    EXPECT_TRUE(Near(TransformPoint(y, *D3DXMatrixRotationX(&expected, D3DX_PI / 2)), z));
    EXPECT_TRUE(Near(TransformPoint(z, *D3DXMatrixRotationY(&expected, D3DX_PI / 2)), x));
    EXPECT_TRUE(Near(TransformPoint(x, *D3DXMatrixRotationZ(&expected, D3DX_PI / 2)), y));
}

// The first argument is the rotation applied first. That is the reverse of the usual written
// quaternion product, but it matches the matrix product for row vectors, mx * my.
TEST(QuaternionRotation, MultiplyAppliesTheFirstRotationFirst)
{
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
    D3DXQUATERNION aboutX, aboutY, both;
    D3DXQuaternionRotationAxis(&aboutX, &x, D3DX_PI / 2);
    D3DXQuaternionRotationAxis(&aboutY, &y, D3DX_PI / 2);
    EXPECT_EQ(D3DXQuaternionMultiply(&both, &aboutX, &aboutY), &both);
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &both);
    // y -> z by the turn about x, then z -> x by the turn about y.
    EXPECT_TRUE(Near(TransformPoint(y, m), x));
    D3DXMATRIX mx, my;
    D3DXMatrixRotationQuaternion(&mx, &aboutX);
    D3DXMatrixRotationQuaternion(&my, &aboutY);
    EXPECT_TRUE(Near(m, mx * my));
    EXPECT_EQ(aboutX * aboutY, both);
}

// The arguments come in the reverse of the order in which they act. With three quarter turns, x
// goes to y by the roll about z, to z by the pitch about x, and back to x by the yaw about y.
TEST(QuaternionRotation, YawPitchRollAppliesRollThenPitchThenYaw)
{
    const float quarter = D3DX_PI / 2;
    struct Case
    {
        float yaw, pitch, roll;
        D3DXVECTOR3 in, out;
    };
    // The first three rows turn by a single angle and fix its axis and direction. The others
    // combine angles, so a changed order gives another point.
    const Case cases[] = {
        {quarter, 0, 0, {1, 0, 0}, {0, 0, -1}},
        {0, quarter, 0, {0, 1, 0}, {0, 0, 1}},
        {0, 0, quarter, {1, 0, 0}, {0, 1, 0}},
        {quarter, quarter, 0, {0, 1, 0}, {1, 0, 0}},
        {0, quarter, quarter, {1, 0, 0}, {0, 0, 1}},
        {quarter, quarter, quarter, {1, 0, 0}, {1, 0, 0}},
        {quarter, quarter, quarter, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        D3DXMATRIX m, fromQuaternion;
        EXPECT_EQ(D3DXMatrixRotationYawPitchRoll(&m, c.yaw, c.pitch, c.roll), &m);
        EXPECT_TRUE(Near(TransformPoint(c.in, m), c.out));
        D3DXQUATERNION q;
        EXPECT_EQ(D3DXQuaternionRotationYawPitchRoll(&q, c.yaw, c.pitch, c.roll), &q);
        // The quaternion form must use the same order as the matrix form, or the two would agree
        // for single angles alone.
        EXPECT_TRUE(Near(*D3DXMatrixRotationQuaternion(&fromQuaternion, &q), m));
    }
}

TEST(QuaternionAlgebra, InverseConjugateLnExp)
{
    // Not a unit quaternion: its squared length is 1 + 4 + 9 + 16 = 30, so the inverse is the
    // conjugate divided by 30.
    const D3DXQUATERNION q(1.0f, 2.0f, 3.0f, 4.0f);
    D3DXQUATERNION out, product;
    EXPECT_EQ(*D3DXQuaternionConjugate(&out, &q), D3DXQUATERNION(-1, -2, -3, 4));
    D3DXQuaternionInverse(&out, &q);
    EXPECT_TRUE(Near(out, D3DXQUATERNION(-1, -2, -3, 4) / 30.0f));
    EXPECT_TRUE(Near(*D3DXQuaternionMultiply(&product, &q, &out), D3DXQUATERNION(0, 0, 0, 1)));
    // The zero quaternion has no inverse, and it must come back as zero and not as a division by
    // zero.
    const D3DXQUATERNION zero;
    EXPECT_EQ(*D3DXQuaternionInverse(&out, &zero), zero);

    const D3DXQUATERNION turn = AboutZ(1.0f);
    D3DXQUATERNION logarithm, back;
    // The logarithm of a unit quaternion is the axis times half the angle, with w = 0, so a turn
    // of 1 radian gives 0.5 in z.
    EXPECT_TRUE(Near(*D3DXQuaternionLn(&logarithm, &turn), D3DXQUATERNION(0, 0, 0.5f, 0)));
    EXPECT_TRUE(Near(*D3DXQuaternionExp(&back, &logarithm), turn));
    // The sine of the half angle is 0 here, so neither direction may divide by it. Both results
    // are expected exactly.
    const D3DXQUATERNION identity(0, 0, 0, 1);
    EXPECT_EQ(*D3DXQuaternionLn(&logarithm, &identity), D3DXQUATERNION(0, 0, 0, 0));
    EXPECT_EQ(*D3DXQuaternionExp(&back, &logarithm), identity);

    D3DXVECTOR3 axis;
    float angle = 0.0f;
    D3DXQuaternionToAxisAngle(&turn, &axis, &angle);
    EXPECT_NEAR(angle, 1.0f, 1e-6f);
    // The axis comes back as the plain vector part, of length sin(0.5), about 0.479. A caller that
    // needs a unit axis must normalise it.
    EXPECT_TRUE(Near(axis, D3DXVECTOR3(0, 0, std::sin(0.5f))));
    EXPECT_TRUE(D3DXQuaternionIsIdentity(D3DXQuaternionIdentity(&out)));
}

TEST(QuaternionAlgebra, SquadAndBaryCentricReachTheirKeys)
{
    const D3DXQUATERNION a = AboutZ(0.0f), b = AboutZ(1.0f), c = AboutZ(2.0f);
    D3DXQUATERNION out;
    // The first and last quaternions are the ends of the curve, and the two between them shape it
    // without moving the ends.
    EXPECT_TRUE(Near(*D3DXQuaternionSquad(&out, &a, &a, &c, &c, 0.0f), a));
    EXPECT_TRUE(Near(*D3DXQuaternionSquad(&out, &a, &a, &c, &c, 1.0f), c));
    // Both weights are 0 here, so a ratio of g to f + g would be 0 / 0. The first key must still
    // come out.
    EXPECT_TRUE(Near(*D3DXQuaternionBaryCentric(&out, &a, &b, &c, 0.0f, 0.0f), a));
    EXPECT_TRUE(Near(*D3DXQuaternionBaryCentric(&out, &a, &b, &c, 1.0f, 0.0f), b));
    EXPECT_TRUE(Near(*D3DXQuaternionBaryCentric(&out, &a, &b, &c, 0.0f, 1.0f), c));
}
} // namespace
