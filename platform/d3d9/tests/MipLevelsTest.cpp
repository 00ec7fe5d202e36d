// The mip-chain sizes the device and the texture codecs share.

#include "platform/d3d9/MipLevels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace
{
static_assert(d3d9mip::LevelExtent(256, 3) == 32 && d3d9mip::FullChainLength(256, 256, 1) == 9,
              "usable in constant expressions");

TEST(MipLevels, EachLevelHalvesRoundingDownAndNeverBelowOne)
{
    struct Case
    {
        UINT base, level, extent;
    };
    const Case cases[] = {
        {256, 0, 256},
        {256, 1, 128},
        {256, 8, 1},
        {256, 9, 1},
        {5, 1, 2},
        {5, 2, 1},
        {7, 1, 3},
        // A texture of no size still has a one-texel level.
        {0, 0, 1},
        // Past the 32nd level a shift would be undefined; the level is simply 1.
        {UINT_MAX, 31, 1},
        {UINT_MAX, 32, 1},
        {UINT_MAX, 200, 1},
        {1u << 31, 31, 1},
        {1u << 31, 30, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.extent, d3d9mip::LevelExtent(c.base, c.level)) << c.base << " at level " << c.level;
}

TEST(MipLevels, AFullChainEndsAtOneByOneByOneAfterItsLargestDimension)
{
    struct Case
    {
        UINT width, height, depth, levels;
    };
    const Case cases[] = {
        {1, 1, 1, 1},        {0, 0, 0, 1},     {2, 1, 1, 2},         {256, 1, 1, 9},
        {256, 64, 1, 9},     {64, 256, 1, 9},  {1, 1, 300, 9},       {5, 3, 1, 3},
        {4096, 4096, 1, 13}, {4095, 1, 1, 12}, {UINT_MAX, 1, 1, 32},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.levels, d3d9mip::FullChainLength(c.width, c.height, c.depth))
            << c.width << " x " << c.height << " x " << c.depth;
        // The last level of a full chain is 1 in every dimension, the one before it is not.
        const UINT largest = std::max({c.width, c.height, c.depth});
        EXPECT_EQ(1u, d3d9mip::LevelExtent(largest, c.levels - 1));
        if (c.levels > 1)
        {
            EXPECT_LT(1u, d3d9mip::LevelExtent(largest, c.levels - 2));
        }
    }
}

} // namespace
