#pragma once

// The sizes of a mip chain, as Direct3D defines them: each level halves every dimension, rounding
// down and never below 1, and a full chain ends at 1 x 1 x 1. The device and the texture codecs
// size their levels with these, so a texture a codec reads has the levels the device makes.

#include "platform/win32/WinTypes.h"

#include <algorithm>

namespace d3d9mip
{

// The size of level `level` of a dimension, never below 1 (also for levels past the 32nd, where a
// shift would be undefined).
constexpr UINT LevelExtent(UINT baseExtent, UINT level)
{
    return level >= 32 ? 1u : std::max(1u, baseExtent >> level);
}

// The number of levels of a full chain down to 1 x 1 x 1; 1 for a texture of no size.
constexpr UINT FullChainLength(UINT width, UINT height, UINT depth)
{
    UINT largest = std::max({width, height, depth, 1u});
    UINT levels = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

} // namespace d3d9mip
