#pragma once

// Numbers as effect files write them: 1, -2, 0.5, .5f, 1e-3, 0x1F.

#include <string_view>

namespace d3dxfx
{

struct Scalar
{
    double value = 0.0;
    bool integral = false; // written without a fraction or exponent (hexadecimal included)
};

// The value of a number token's text; false when it is not a well-formed finite number.
bool ReadNumber(std::string_view text, Scalar& out);

} // namespace d3dxfx
