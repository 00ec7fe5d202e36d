#pragma once

// Small helpers of the engine's maths: minimum, maximum and absolute value without the pitfalls of
// macros (each argument is evaluated once, and mixing signed and unsigned does not compile), the
// constant four-lane vectors, the length of a 2D vector and the identity matrix.

#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"

#include <bit>
#include <cmath>
#include <cstdint>

// Four floats laid out and aligned for one 128-bit vector load.
struct alignas(16) Float4
{
    float x;
    float y;
    float z;
    float w;
};

inline constexpr Float4 kVectorOne{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Float4 kVectorOneHalf{0.5f, 0.5f, 0.5f, 0.5f};
inline constexpr Float4 kVectorOneOneMinusOneMinusOne{1.0f, 1.0f, -1.0f, -1.0f};

constexpr int Min(int a, int b)
{
    return a < b ? a : b;
}
constexpr unsigned int Min(unsigned int a, unsigned int b)
{
    return a < b ? a : b;
}
constexpr float Min(float a, float b)
{
    return a < b ? a : b;
}

constexpr int Max(int a, int b)
{
    return a > b ? a : b;
}
constexpr unsigned int Max(unsigned int a, unsigned int b)
{
    return a > b ? a : b;
}
constexpr float Max(float a, float b)
{
    return a > b ? a : b;
}

// Clears the sign bit, so -0 gives +0 and NaN stays NaN.
constexpr float FAbs(float a)
{
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(a) & 0x7FFFFFFFu);
}

inline float Vec2Len(const D3DXVECTOR2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

inline D3DXMATRIX IdentityMatrix()
{
    return D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                      0.0f, 1.0f);
}
