/*
 * Converts the text of a number token to a double and notes whether it was written as an integer.
 * Hexadecimal goes to ReadHex, the rest to strtod after a strict check of its characters, and out
 * is written on success alone.
 */
#include "platform/d3dx9/Effect/EffectNumbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace d3dxfx
{
namespace
{
bool ReadHex(std::string_view digits, Scalar& out)
{
    // Sixteen digits fill 64 bits, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 16)
        return false;
    unsigned long long value = 0;
    for (char c : digits)
    {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<unsigned long long>(digit);
    }
    out.value = static_cast<double>(value);
    out.integral = true;
    return true;
}
} // namespace

bool ReadNumber(std::string_view text, Scalar& out)
{
    // Handled before the suffix is cut, because in "0x1F" the F is a digit.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ReadHex(text.substr(2), out);
    std::string body(text);
    if (!body.empty() && (body.back() == 'f' || body.back() == 'F'))
        body.pop_back();
    // strtod alone would also accept leading spaces and words such as "nan".
    if (body.empty() || body.find_first_not_of("0123456789.eE+-") != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(body.c_str(), &end);
    // The whole text must be used: "1.2.3" stops at the second point and is refused.
    if (end != body.c_str() + body.size() || errno == ERANGE || !std::isfinite(value))
        return false;
    out.value = value;
    // "12" is integral; "1.0" and "1e3" are not.
    out.integral = body.find_first_of(".eE") == std::string::npos;
    return true;
}

} // namespace d3dxfx
