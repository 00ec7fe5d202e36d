// The packed colour and its macros, usable without the rest of the device.

#include "platform/d3d9/D3D9Color.h"

#include <gtest/gtest.h>

namespace
{
static_assert(D3DCOLOR_ARGB(0xFF, 0xC8, 0x1E, 0x00) == 0xFFC81E00u, "usable in constant expressions");

TEST(D3DColorMacros, PackChannelsAsArgb)
{
    struct Case
    {
        D3DCOLOR actual, expected;
    };
    const Case cases[] = {
        {D3DCOLOR_ARGB(255, 1, 2, 3), 0xFF010203u},
        {D3DCOLOR_ARGB(0x80, 0xFF, 0x00, 0x7F), 0x80FF007Fu},
        {D3DCOLOR_RGBA(1, 2, 3, 4), 0x04010203u},
        {D3DCOLOR_XRGB(0x14, 0x46, 0xBE), 0xFF1446BEu},
        // Only the low byte of each argument counts.
        {D3DCOLOR_ARGB(0x1FF, 0x100, -1, 0x234), 0xFF00FF34u},
        {D3DCOLOR_COLORVALUE(1.0f, 0.5f, 0.0f, 1.0f), 0xFFFF7F00u},
        {D3DCOLOR_COLORVALUE(0.2f, 0.4f, 0.6f, 0.8f), 0xCC336699u},
        // Out-of-range channels saturate instead of wrapping into a different colour.
        {D3DCOLOR_COLORVALUE(1.5f, -0.25f, 2.0f, 300.0f), 0xFFFF00FFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}
} // namespace
