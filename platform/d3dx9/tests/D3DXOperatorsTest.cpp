/*
 * Pins down the memory layout and the operators of the D3DX value types. Layout, size and one
 * constexpr sum are checked while compiling, so a break there stops the build before a test runs.
 * The run-time tests compare with exact equality, which holds because their values and results are
 * small whole numbers or binary fractions. They also check that named members, indices and raw
 * float pointers reach the same storage.
 */
#include "platform/d3dx9/tests/D3DXExpect.h"

#include <type_traits>

using d3dx_test::Rows;

namespace
{
// Vertex buffers and shader constants copy these types as raw floats.
static_assert(sizeof(D3DXVECTOR2) == 8 && sizeof(D3DXVECTOR3) == 12 && sizeof(D3DXVECTOR4) == 16);
// Sixteen floats for the matrix and four for the quaternion and the plane: an added member, a
// virtual function or padding would break these sizes.
static_assert(sizeof(D3DXMATRIX) == 64 && sizeof(D3DXQUATERNION) == 16 && sizeof(D3DXPLANE) == 16);
static_assert(sizeof(D3DXCOLOR) == 16);
// A D3DX matrix goes to the device's SetTransform as the D3DMATRIX it is.
static_assert(std::is_base_of_v<D3DMATRIX, D3DXMATRIX> && sizeof(D3DXMATRIX) == sizeof(D3DMATRIX));
// Trivial copying is what makes a memcpy of these types valid. A user-written copy constructor or
// destructor would take that away.
static_assert(std::is_trivially_copyable_v<D3DXVECTOR3> && std::is_trivially_copyable_v<D3DXMATRIX>);
static_assert(std::is_standard_layout_v<D3DXVECTOR3> && std::is_standard_layout_v<D3DXMATRIX>);
// Fails to compile if a constructor, operator+ or operator== is no longer constexpr.
static_assert(D3DXVECTOR2(1, 2) + D3DXVECTOR2(3, 4) == D3DXVECTOR2(4, 6),
              "vector operators work at compile time");

TEST(VectorOperators, ArithmeticComparisonAndConversion)
{
    // The constructors that take a pointer read as many floats as the type has components, so the
    // three-component vector leaves the 8 unread.
    const float values[] = {1.0f, -2.0f, 4.0f, 8.0f};
    const D3DXVECTOR3 a(values), b(0.5f, 0.5f, 2.0f);
    EXPECT_EQ(a, D3DXVECTOR3(1.0f, -2.0f, 4.0f));
    EXPECT_EQ(a + b, D3DXVECTOR3(1.5f, -1.5f, 6.0f));
    EXPECT_EQ(a - b, D3DXVECTOR3(0.5f, -2.5f, 2.0f));
    EXPECT_EQ(-a, D3DXVECTOR3(-1.0f, 2.0f, -4.0f));
    EXPECT_EQ(+a, a);
    EXPECT_EQ(a * 2.0f, D3DXVECTOR3(2.0f, -4.0f, 8.0f));
    EXPECT_EQ(2.0f * a, a * 2.0f);
    EXPECT_EQ(a / 4.0f, D3DXVECTOR3(0.25f, -0.5f, 1.0f));
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a != a);

    // (1, -2, 4) + (0.5, 0.5, 2) - (1, -2, 4) gives b back without rounding. Times 4 and divided
    // by 2 it is (1, 1, 4).
    D3DXVECTOR3 c = a;
    c += b;
    c -= a;
    EXPECT_EQ(c, b);
    c *= 4.0f;
    c /= 2.0f;
    EXPECT_EQ(c, D3DXVECTOR3(1.0f, 1.0f, 4.0f));

    // The conversion gives a pointer into the vector itself and not to a copy, so the write
    // through raw[1] must appear in y.
    float* raw = c;
    raw[1] = 7.0f;
    EXPECT_EQ(c.y, 7.0f);
    const D3DXVECTOR3& constC = c;
    EXPECT_EQ(static_cast<const float*>(constC)[2], 4.0f);

    EXPECT_EQ(D3DXVECTOR2(values), D3DXVECTOR2(1.0f, -2.0f));
    EXPECT_EQ(D3DXVECTOR4(values), D3DXVECTOR4(1.0f, -2.0f, 4.0f, 8.0f));
    EXPECT_EQ(D3DXVECTOR4(a, 1.0f), D3DXVECTOR4(1.0f, -2.0f, 4.0f, 1.0f));
    // Half of the values is (0.5, -1, 2, 4), and the subtraction then clears x.
    EXPECT_EQ(D3DXVECTOR4(values) * 0.5f - D3DXVECTOR4(0.5f, 0, 0, 0), D3DXVECTOR4(0.0f, -1.0f, 2.0f, 4.0f));
    EXPECT_EQ(-D3DXVECTOR2(values) / 2.0f, D3DXVECTOR2(-0.5f, 1.0f));
    EXPECT_EQ(D3DXQUATERNION(values) * 2.0f, D3DXQUATERNION(2.0f, -4.0f, 8.0f, 16.0f));
    EXPECT_EQ(D3DXPLANE(values) / 2.0f, D3DXPLANE(0.5f, -1.0f, 2.0f, 4.0f));
}

TEST(VectorOperators, DefaultConstructionIsZero)
{
    // Default construction clears every type tested here. For the quaternion and the matrix this
    // means all zeros and not the identity, so code that needs an identity has to ask for it.
    EXPECT_EQ(D3DXVECTOR2(), D3DXVECTOR2(0, 0));
    EXPECT_EQ(D3DXVECTOR3(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(D3DXVECTOR4(), D3DXVECTOR4(0, 0, 0, 0));
    EXPECT_EQ(D3DXQUATERNION(), D3DXQUATERNION(0, 0, 0, 0));
    EXPECT_EQ(D3DXMATRIX(), D3DXMATRIX() * 0.0f);
    EXPECT_EQ(D3DXMATRIX()._44, 0.0f);
}

TEST(MatrixOperators, NamedIndexedAndRawViewsShareStorage)
{
    // Entries count up along the rows. Named members count from 1 and both index forms from 0, so
    // _23 is m[1][2], float 1 * 4 + 2 = 6 in memory, which holds 7.
    D3DXMATRIX m = Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_EQ(m._11, 1.0f);
    EXPECT_EQ(m._23, 7.0f);
    EXPECT_EQ(m._41, 13.0f);
    EXPECT_EQ(m.m[2][3], 12.0f);
    EXPECT_EQ(m(3, 1), 14.0f);
    m(1, 0) = -5.0f;
    EXPECT_EQ(m._21, -5.0f);
    m.m[0][3] = -4.0f;
    EXPECT_EQ(m._14, -4.0f);
    const float* raw = m;
    EXPECT_EQ(raw[4], -5.0f);
    EXPECT_EQ(raw[15], 16.0f);
    const D3DXMATRIX& constM = m;
    EXPECT_EQ(constM(2, 2), 11.0f);

    // The copy keeps just the plain base part, and converting it back must lose nothing.
    const D3DMATRIX plain = m;
    EXPECT_EQ(D3DXMATRIX(plain), m);
    EXPECT_EQ(D3DXMATRIX(raw), m);
}

TEST(MatrixOperators, ArithmeticAndProduct)
{
    const D3DXMATRIX a = Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const D3DXMATRIX b = Rows({0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0, 1, 2, 3, 1});
    D3DXMATRIX expected;
    D3DXMatrixMultiply(&expected, &a, &b);
    EXPECT_EQ(a * b, expected);
    D3DXMATRIX c = a;
    // The left operand is both input and output, so the product must not read entries it has
    // already overwritten. The order is c * b, not b * c.
    c *= b;
    EXPECT_EQ(c, expected);
    EXPECT_EQ(a + a, a * 2.0f);
    EXPECT_EQ(2.0f * a, a * 2.0f);
    // Relies on a default matrix being zero.
    EXPECT_EQ(a - a, D3DXMATRIX());
    EXPECT_EQ(-a + a, D3DXMATRIX());
    EXPECT_EQ(+a, a);
    EXPECT_EQ((a * 4.0f) / 4.0f, a);
    c = a;
    c += a;
    c -= a;
    // The largest entry becomes 48, which a float holds exactly, so dividing by 3 can be expected
    // to restore the matrix without a tolerance.
    c *= 3.0f;
    c /= 3.0f;
    EXPECT_EQ(c, a);
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a != a);
}
} // namespace
