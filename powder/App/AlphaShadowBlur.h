#pragma once

#include <cstdint>

// The grey mask a level's shadow map is made of: each pixel's alpha, weighted down where the pixel is
// bright, blurred with a triangular kernel of radius r along x and then along y. The result replaces
// every pixel as (v, v, v, v). Rows (and then columns) run on the worker pool; the bytes do not
// depend on how they are split. Pixels are A8R8G8B8, rows `pitch` bytes apart.
void BlurAlphaIntoGreyMask(std::uint8_t* pPixels, int width, int height, int pitch, float radius);
