/*
 * Checks D3DXCOLOR's conversion to and from packed colours, then the colour arithmetic helpers
 * against small worked results.
 */
#include "platform/d3dx9/tests/D3DXExpect.h"

namespace
{
TEST(D3DXColorType, ConvertsToAndFromPackedColour)
{
    for (D3DCOLOR packed : {0x00000000u, 0xFFFFFFFFu, 0xFFC81E00u, 0x80FF007Fu, 0x01020304u})
    {
        const D3DXCOLOR colour(packed);
        EXPECT_EQ(static_cast<D3DCOLOR>(colour), packed);
    }
    const D3DXCOLOR fromPacked(0x80FF0000u);
    EXPECT_FLOAT_EQ(fromPacked.r, 1.0f);
    EXPECT_FLOAT_EQ(fromPacked.g, 0.0f);
    EXPECT_FLOAT_EQ(fromPacked.a, 128.0f / 255.0f);
    // Packing clamps and then rounds: 2 gives FF, -1 gives 00, and 0.5 * 255 = 127.5 gives 80.
    EXPECT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(2.0f, -1.0f, 0.5f, 1.0f)), 0xFFFF0080u);

    const D3DXCOLOR a(0.0f, 0.5f, 1.0f, 1.0f), b(1.0f, 0.5f, 0.0f, 0.0f);
    D3DXCOLOR out;
    EXPECT_EQ(*D3DXColorLerp(&out, &a, &b, 0.25f), D3DXCOLOR(0.25f, 0.5f, 0.75f, 0.75f));
    EXPECT_EQ(*D3DXColorModulate(&out, &a, &b), D3DXCOLOR(0.0f, 0.25f, 0.0f, 0.0f));
    // Only r, g and b are inverted; alpha is kept.
    EXPECT_EQ(*D3DXColorNegative(&out, &a), D3DXCOLOR(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(*D3DXColorAdd(&out, &a, &b), D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    // Arithmetic does not clamp, so -1 and 2 survive.
    EXPECT_EQ(*D3DXColorSubtract(&out, &a, &b), D3DXCOLOR(-1.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(*D3DXColorScale(&out, &a, 2.0f), D3DXCOLOR(0.0f, 1.0f, 2.0f, 2.0f));
}
} // namespace
