/*
 * Checks the small maths helpers at values where a plain comparison or a wrong type would hide or
 * cause a mistake.
 */
#include "coreengine/math/MathHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

TEST(MathHelpers, AbsoluteValueClearsOnlyTheSign)
{
    // -0.0f compares equal to 0.0f, so only signbit can tell whether the sign was cleared.
    EXPECT_FALSE(std::signbit(FAbs(-0.0f)));
    EXPECT_EQ(3.5f, FAbs(-3.5f));
    EXPECT_EQ(std::numeric_limits<float>::infinity(), FAbs(-std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(std::isnan(FAbs(-std::numeric_limits<float>::quiet_NaN())));
}

TEST(MathHelpers, MinimumAndMaximumKeepTheirType)
{
    static_assert(Min(-1, 2) == -1 && Max(-1, 2) == 2);
    // Read as a signed int, 0xFFFFFFFF would be -1 and come out as the minimum. The static_asserts
    // also require both helpers to work at compile time.
    static_assert(Min(0xFFFFFFFFu, 1u) == 1u && Max(0xFFFFFFFFu, 1u) == 0xFFFFFFFFu);
    static_assert(Min(-0.5f, 0.25f) == -0.5f && Max(-0.5f, 0.25f) == 0.25f);
    EXPECT_EQ(16u, alignof(Float4));
    EXPECT_EQ(-1.0f, kVectorOneOneMinusOneMinusOne.w);
}

TEST(MathHelpers, VectorLengthAndIdentity)
{
    EXPECT_EQ(5.0f, Vec2Len(D3DXVECTOR2(3.0f, -4.0f)));
    EXPECT_EQ(0.0f, Vec2Len(D3DXVECTOR2(0.0f, 0.0f)));
    const D3DXMATRIX identity = IdentityMatrix();
    for (unsigned row = 0; row < 4; ++row)
    {
        for (unsigned column = 0; column < 4; ++column)
        {
            EXPECT_EQ(row == column ? 1.0f : 0.0f, identity(row, column));
        }
    }
}

} // namespace
