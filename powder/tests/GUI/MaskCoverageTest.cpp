// A mask's coverage: which boxes of texture coordinates bilinear sampling sees wholly opaque or wholly
// transparent, with the clamped edges and a texel of margin for rounding.
#include "powder/GUI/MaskCoverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
// 16 x 8 texels: opaque in columns 4 to 11 and rows 2 to 5, one half-transparent texel at (11, 5),
// clear elsewhere.
CMaskCoverage HoleMask()
{
    constexpr int kWidth = 16;
    constexpr int kHeight = 8;
    std::vector<std::uint8_t> alpha(kWidth * kHeight, 0);
    for (int y = 2; y <= 5; ++y)
        for (int x = 4; x <= 11; ++x)
            alpha[y * kWidth + x] = 0xFF;
    alpha[5 * kWidth + 11] = 0x80;
    return CMaskCoverage(kWidth, kHeight, alpha);
}

// The box of texture coordinates over texels [x0, x1) x [y0, y1) of the 16 x 8 mask.
CMaskCoverage::TBox Texels(float x0, float y0, float x1, float y1)
{
    return {x0 / 16.0f, y0 / 8.0f, x1 / 16.0f, y1 / 8.0f};
}

TEST(MaskCoverage, ABoxIsOpaqueOrClearOnlyWhereEveryTexelSamplingMayReadIs)
{
    const CMaskCoverage mask = HoleMask();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        CMaskCoverage::TBox box;
        bool bOpaque;
        bool bClear;
        const char* what;
    } cases[] = {
        {Texels(6.0f, 3.5f, 9.0f, 4.0f), true, false, "well inside the opaque part"},
        {Texels(9.0f, 4.0f, 6.0f, 3.5f), true, false, "the same box given corner to corner backwards"},
        {Texels(5.0f, 3.0f, 9.0f, 4.0f), false, false, "within a texel of the clear border"},
        {Texels(8.0f, 3.0f, 10.0f, 4.5f), false, false, "beside the half-transparent texel"},
        {Texels(-8.0f, 3.0f, -2.0f, 4.0f), false, true, "left of the texture: its clear edge"},
        {Texels(0.5f, 7.5f, 14.0f, 8.0f), false, true, "the clear bottom rows"},
        {{-1e9f, -1e9f, -1e8f, -1e8f}, false, true, "far outside"},
        {Texels(0.0f, 3.0f, 3.0f, 4.0f), false, false, "clear, but within a texel of the opaque part"},
        {{nan, 0.5f, 0.6f, 0.6f}, false, false, "not a number"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.bOpaque, mask.IsOpaqueOver(c.box)) << c.what;
        EXPECT_EQ(c.bClear, mask.IsClearOver(c.box)) << c.what;
    }
}

TEST(MaskCoverage, AMaskThatCannotBeReadIsNeitherOpaqueNorClearAnywhere)
{
    for (const CMaskCoverage& mask :
         {CMaskCoverage(nullptr), CMaskCoverage(4, 4, std::vector<std::uint8_t>(3, 0xFF)),
          CMaskCoverage(0, 4, {})})
    {
        EXPECT_FALSE(mask.IsOpaqueOver({0.25f, 0.25f, 0.75f, 0.75f}));
        EXPECT_FALSE(mask.IsClearOver({0.25f, 0.25f, 0.75f, 0.75f}));
    }
}
} // namespace
