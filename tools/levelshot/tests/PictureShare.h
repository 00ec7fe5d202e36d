#pragma once

#include "tools/levelshot/LevelShotPicture.h"

#include <cstddef>
#include <cstdlib>

// A pass keeps its picture when at most kLargestShareOff of its pixels are off by more than
// kPictureTolerance in any channel.
inline constexpr int kPictureTolerance = 4;
inline constexpr double kLargestShareOff = 0.01;

// The share of the pixels of two pictures of the same size off by more than nTolerance in any channel
// (1 when their sizes differ or they are empty).
inline double ShareOfPixelsOff(const TSurfacePicture& a, const TSurfacePicture& b, int nTolerance)
{
    if (a.nWidth != b.nWidth || a.nHeight != b.nHeight || a.rgba.empty() || a.rgba.size() != b.rgba.size())
        return 1.0;
    std::size_t nOff = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        for (std::size_t c = 0; c < 4; ++c)
            if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > nTolerance)
            {
                ++nOff;
                break;
            }
    return static_cast<double>(nOff) / static_cast<double>(a.rgba.size() / 4);
}
