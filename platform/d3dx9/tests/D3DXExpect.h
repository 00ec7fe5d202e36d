/*
 * Compares D3DX math values and builds small matrices for the tests that include it. The Near
 * overloads hand their operands to FloatsNear as plain float arrays with the matching element
 * count, and the result goes into EXPECT_TRUE, which prints the message on failure. The other
 * helpers return by value, so tests can use them inside expressions.
 */
#pragma once

#include "platform/d3dx9/D3DX9Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <sstream>

// Element-wise comparisons with a tolerance that report every element on failure.
namespace d3dx_test
{
// Both arrays must hold at least count floats. The tolerance is absolute, so large values may need
// a wider one than the overloads' default.
inline ::testing::AssertionResult FloatsNear(const float* actual, const float* expected, int count,
                                             float tolerance)
{
    bool same = true;
    // The test is written as "not within tolerance" because a NaN difference fails every
    // comparison and so counts as a mismatch.
    for (int i = 0; i < count; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            same = false;
    if (same)
        return ::testing::AssertionSuccess();
    std::ostringstream text;
    text << "actual (";
    for (int i = 0; i < count; ++i)
        text << (i ? ", " : "") << actual[i];
    text << ") expected (";
    for (int i = 0; i < count; ++i)
        text << (i ? ", " : "") << expected[i];
    text << ") tolerance " << tolerance;
    return ::testing::AssertionFailure() << text.str();
}

inline ::testing::AssertionResult Near(const D3DXMATRIX& actual, const D3DXMATRIX& expected,
                                       float tolerance = 1e-5f)
{
    return FloatsNear(actual, expected, 16, tolerance);
}
inline ::testing::AssertionResult Near(const D3DXVECTOR2& actual, const D3DXVECTOR2& expected,
                                       float tolerance = 1e-5f)
{
    return FloatsNear(actual, expected, 2, tolerance);
}
inline ::testing::AssertionResult Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected,
                                       float tolerance = 1e-5f)
{
    return FloatsNear(actual, expected, 3, tolerance);
}
inline ::testing::AssertionResult Near(const D3DXVECTOR4& actual, const D3DXVECTOR4& expected,
                                       float tolerance = 1e-5f)
{
    return FloatsNear(actual, expected, 4, tolerance);
}
inline ::testing::AssertionResult Near(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected,
                                       float tolerance = 1e-5f)
{
    // Compares components, not rotations: q and -q turn alike but do not match.
    return FloatsNear(actual, expected, 4, tolerance);
}

// Row by row, as the matrices are written on paper.
inline D3DXMATRIX Rows(std::initializer_list<float> values)
{
    // The constructor reads sixteen floats from this pointer, so the list must supply all sixteen.
    return D3DXMATRIX(values.begin());
}

inline D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

inline D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& p, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    // Divides by the resulting w, so projection matrices work as well as affine ones.
    return *D3DXVec3TransformCoord(&out, &p, &m);
}
} // namespace d3dx_test
