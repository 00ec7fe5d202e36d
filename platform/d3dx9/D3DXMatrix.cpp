/*
 * Implements the matrix constructors and operators. Sums, differences, scaling and negation run
 * through two element-by-element helpers, while matrix products go to D3DXMatrixMultiply. The
 * compound forms, apart from the matrix product, call the plain operator and assign its result, so
 * a change to the plain one carries over.
 */
#include "platform/d3dx9/D3DXMatrix.h"

#include "platform/d3dx9/D3DXMatrixFunctions.h"

#include <cstring>

namespace
{
// Fills a separate result, so both operands may be the same matrix.
template <typename Op> D3DXMATRIX ElementWise(const D3DXMATRIX& a, const D3DXMATRIX& b, Op op)
{
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[row][column] = op(a.m[row][column], b.m[row][column]);
    return result;
}

template <typename Op> D3DXMATRIX EachElement(const D3DXMATRIX& a, Op op)
{
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[row][column] = op(a.m[row][column]);
    return result;
}
} // namespace

D3DXMATRIX::D3DXMATRIX(const float* values) : D3DMATRIX{}
{
    // Needs sixteen readable floats, taken row by row.
    std::memcpy(&m[0][0], values, sizeof(m));
}

D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34, float f41, float f42, float f43, float f44)
    : D3DMATRIX{}
{
    const float values[16] = {f11, f12, f13, f14, f21, f22, f23, f24, f31, f32, f33, f34, f41, f42, f43, f44};
    std::memcpy(&m[0][0], values, sizeof(m));
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other)
{
    // Passing this as output and input works because D3DXMatrixMultiply finishes its result before
    // storing it; m *= m is fine for the same reason.
    D3DXMatrixMultiply(this, this, &other);
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& other)
{
    return *this = *this + other;
}
D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& other)
{
    return *this = *this - other;
}
D3DXMATRIX& D3DXMATRIX::operator*=(float f)
{
    return *this = *this * f;
}
D3DXMATRIX& D3DXMATRIX::operator/=(float f)
{
    return *this = *this / f;
}

D3DXMATRIX D3DXMATRIX::operator-() const
{
    return EachElement(*this, [](float a) { return -a; });
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const
{
    D3DXMATRIX result;
    D3DXMatrixMultiply(&result, this, &other);
    return result;
}

D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& other) const
{
    return ElementWise(*this, other, [](float a, float b) { return a + b; });
}

D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& other) const
{
    return ElementWise(*this, other, [](float a, float b) { return a - b; });
}

D3DXMATRIX D3DXMATRIX::operator*(float f) const
{
    return EachElement(*this, [f](float a) { return a * f; });
}

// A zero divisor is not caught: elements become infinite or NaN.
D3DXMATRIX D3DXMATRIX::operator/(float f) const
{
    return EachElement(*this, [f](float a) { return a / f; });
}

bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const
{
    // Exact comparison: 0 and -0 match, a NaN element never does.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (m[row][column] != other.m[row][column])
                return false;
    return true;
}
