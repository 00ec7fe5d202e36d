#pragma once

#include <cstdint>

// Packed 32-bit colour, 0xAARRGGBB, as the device and the vertex formats store it.
typedef std::uint32_t D3DCOLOR;

namespace d3d9_detail
{
constexpr D3DCOLOR PackArgb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// Out-of-range or NaN channels would otherwise wrap around (or be undefined) in the integer cast.
constexpr std::uint32_t UnitToByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<std::uint32_t>(value * 255.0f);
}
} // namespace d3d9_detail

#define D3DCOLOR_ARGB(a, r, g, b)                                                                            \
    (d3d9_detail::PackArgb(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(r),                     \
                           static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(b)))
#define D3DCOLOR_RGBA(r, g, b, a) D3DCOLOR_ARGB(a, r, g, b)
#define D3DCOLOR_XRGB(r, g, b) D3DCOLOR_ARGB(0xFF, r, g, b)
#define D3DCOLOR_COLORVALUE(r, g, b, a)                                                                      \
    D3DCOLOR_RGBA(d3d9_detail::UnitToByte(r), d3d9_detail::UnitToByte(g), d3d9_detail::UnitToByte(b),        \
                  d3d9_detail::UnitToByte(a))
